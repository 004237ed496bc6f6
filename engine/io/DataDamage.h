#pragma once

#include "engine/core/String.h"

namespace ketra::io
{
class IXmlReader;

// What a loader found wrong inside the values of a data file whose XML is
// whole: a number that is not one, a name nobody knows, a file that is not
// there, an entry written twice, an attribute name the element does not
// have.  The loader reads on as it always does (values take their defaults,
// entries are passed over); the file is then reported in one line that
// names it and the first damage found.
class CDataDamage
{
public:
    // <element> attribute="value" what
    void note(const core::stringw& element, const core::stringw& attribute, const core::stringw& value,
              const c16* what);
    // <element> has no attribute
    void noteMissing(const core::stringw& element, const c16* attribute);
    // <element> what
    void noteElement(const core::stringw& element, const c16* what);

    bool empty() const { return m_count == 0; }
    u32 count() const { return m_count; }
    // The first damage and how many more were found; empty when none.
    core::stringw describe() const;

    // Logs the one line about the file when something was found, unless
    // the reader has said already that the document is not whole.  Answers
    // whether the line was written.
    bool log(const core::stringw& fileName, const IXmlReader* reader = nullptr) const;

    // The text that opens the line.
    static const c16* linePrefix() { return u"Data file has damaged values: "; }

private:
    void add(const core::stringw& text);

    core::stringw m_first;
    u32 m_count = 0;
};

// Checks of attribute texts shared by the data loaders.

// An optional sign and decimal digits, nothing else.
bool isWholeNumberText(const core::stringw& text);
// An optional sign, digits with an optional fraction, an optional exponent.
bool isNumberText(const core::stringw& text);
// Between least and most numbers (isNumberText each) separated by spaces,
// tabs, commas or semicolons.
bool isNumberListText(const core::stringw& text, u32 least, u32 most);
// "true" or "false".
bool isBooleanText(const core::stringw& text);
// A name as the data writes them: letters, digits and "_-./" only.
bool isNameText(const core::stringw& text);
} // namespace ketra::io
