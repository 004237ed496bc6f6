/*
 * Edits text through a template text node: a key changes the node's text at the cursor, then
 * finishEdit copies the result back to m_text and reports it. The cursor is a line and a column,
 * where the column is the index of the character before the cursor and -1 is the line start; in
 * "abc" with the cursor after "b" the column is 1 and typing inserts at 2. Lines are those of the
 * text node's layout, so the cursor code depends on m_textPart. setText and setInputMask store
 * their values without checking the text against mask or length; those limits apply to keys.
 */
#include "engine/gui/EditNode.h"

#include <cwctype>

#include "engine/core/KeyCodes.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Timer.h"
#include "engine/core/DeviceServices.h"
#include "engine/content/FontBase.h"
#include "engine/gui/GuiEvents.h"
#include "engine/scene/TextNode.h"

namespace ketra::scene
{
namespace
{
// Character classes of the input mask.
constexpr s32 kClassDigits = 1;
// Each class has its own bit, so a mask can combine them.
constexpr s32 kClassLetters = 2;
constexpr s32 kClassBlanks = 4;
constexpr s32 kClassLineBreaks = 8;
constexpr s32 kClassTab = 16;
constexpr s32 kClassPunctuation = 32;

// Letters beyond ASCII are told by their code ranges, not by the C
// library's classes, which know only ASCII until a locale is set.
bool isLetter(c16 c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    // Leaves out 0xD7 and 0xF7, the multiplication and division signs, which lie among the
    // accented Latin letters and count as punctuation below. The other gaps are the Greek raised
    // dot and the Cyrillic thousands sign with its combining marks.
    return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
           (c >= 0x386 && c <= 0x3FF && c != 0x387) || (c >= 0x400 && c <= 0x52F && (c < 0x482 || c > 0x489)) ||
           (c >= 0x1E00 && c <= 0x1FFF);
}

// Printable signs: ASCII punctuation and symbols, and those of Latin-1.
bool isPunctuation(c16 c)
{
    // ASCII signs are what remains after letters and digits. The Latin-1 range skips its three
    // letters and the invisible soft hyphen; the euro sign and the dashes, quotes and ellipsis
    // from 0x2013 to 0x2026 are added.
    return (c >= 0x21 && c <= 0x7E && !isLetter(c) && !(c >= u'0' && c <= u'9')) ||
           (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA && c != 0xAD) || c == 0xD7 || c == 0xF7 ||
           c == 0x20AC || (c >= 0x2013 && c <= 0x2026);
}

void setEditTextProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CEditNode* edit = detail::downCast<CEditNode>(object))
        edit->setText(propertyToStringW(value));
}

PropertyDataPtr getEditTextProperty(IObjectWithProperties* object)
{
    CEditNode* edit = detail::downCast<CEditNode>(object);
    return CPropertyDataStringW::create(edit ? edit->getText() : core::stringw());
}

void setMaskProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CEditNode* edit = detail::downCast<CEditNode>(object))
        edit->setInputMask(propertyToString(value));
}

PropertyDataPtr getMaskProperty(IObjectWithProperties* object)
{
    CEditNode* edit = detail::downCast<CEditNode>(object);
    return CPropertyDataString::create(edit ? edit->getInputMask() : core::stringc());
}
} // namespace

KETRA_PROPERTIES_BEGIN(CEditNode, CControlNode)
KETRA_PROPERTY("Text", &setEditTextProperty, &getEditTextProperty)
KETRA_PROPERTY("MaxTextLength", (callSetter<ThisClass, &ThisClass::setMaxTextLength>),
               (callGetter<ThisClass, &ThisClass::getMaxTextLength>))
KETRA_PROPERTY("InputMask", &setMaskProperty, &getMaskProperty)
KETRA_PROPERTIES_END()

CEditNode::CEditNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CControlNode(ref, parent, sceneManager)
{
}

CEditNode::~CEditNode()
{
    releaseParts();
}

CBaseNode* CEditNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CEditNode::releaseParts()
{
    m_textPart = nullptr;
    m_cursorPart = nullptr;
}

u32 CEditNode::now() const
{
    IDeviceServices* device = getDeviceServices();
    core::CTimer* timer = device ? device->getTimer() : nullptr;
    return timer ? timer->getRealTime() : 0;
}

// ---- text and mask -----------------------------------------------------------------

void CEditNode::setText(const core::stringw& text)
{
    m_text = text;
    // Without a part the text is just stored; instantiateTemplate calls again once the part
    // exists, and that call sets the cursor and the time.
    if (!m_textPart)
        return;
    m_textPart->setText(m_text);
    m_cursorLine = 0;
    // "abc" gives column 2, after the "c"; an empty text gives -1, the line start.
    m_cursorColumn = static_cast<s32>(m_text.size()) - 1;
    updateCursor();
    // Starts the short period in which onKeyDown swallows keys.
    m_lastSetTime = now();
    m_timeSet = true;
}

void CEditNode::setInputMask(const core::stringc& mask)
{
    m_inputMask = mask;
    if (mask.empty())
    {
        // -1 stands for "no mask" and lets every character through, unlike 0, which lets none
        // through.
        m_maskClasses = -1;
        return;
    }
    // Letters add their bits in any order and repeats do no harm: "0A" gives 1 | 2 = 3. Unknown
    // letters are skipped, so a mask made up of them alone stays 0 and accepts nothing.
    m_maskClasses = 0;
    for (u32 i = 0; i < mask.size(); ++i)
        switch (mask[i])
        {
        case '0':
            m_maskClasses |= kClassDigits;
            break;
        case 'A':
        case 'a':
            m_maskClasses |= kClassLetters;
            break;
        case 'S':
        case 's':
            m_maskClasses |= kClassBlanks;
            break;
        case 'R':
        case 'r':
            m_maskClasses |= kClassLineBreaks;
            break;
        case 'T':
        case 't':
            m_maskClasses |= kClassTab;
            break;
        case 'P':
        case 'p':
            m_maskClasses |= kClassPunctuation;
            break;
        default:
            break;
        }
}

bool CEditNode::acceptsChar(c16 character) const
{
    if (m_maskClasses == -1)
        return true;
    // Carriage return and line feed both count as line breaks; onKeyDown asks with 10 for Enter.
    if ((character == 13 || character == 10) && (m_maskClasses & kClassLineBreaks))
        return true;
    if (character == 9 && (m_maskClasses & kClassTab))
        return true;
    const wint_t wide = static_cast<wint_t>(character);
    if ((m_maskClasses & kClassDigits) && std::iswdigit(wide))
        return true;
    if ((m_maskClasses & kClassLetters) && isLetter(character))
        return true;
    if ((m_maskClasses & kClassPunctuation) && isPunctuation(character))
        return true;
    // The no-break space 0xA0 is named here because the C library need not class it as blank.
    if ((m_maskClasses & kClassBlanks) && (std::iswblank(wide) || character == 0xA0))
        return true;
    return false;
}

bool CEditNode::fontDraws(c16 character) const
{
    // Line breaks and tabs are laid out, not drawn.
    if (character < 32)
        return true;
    // Without a part or a font there is nothing to ask, so the character is let through.
    CFontBase* font = m_textPart ? m_textPart->getFont() : nullptr;
    return !font || font->hasGlyph(character);
}

// ---- cursor ------------------------------------------------------------------------

s32 CEditNode::lineCount() const
{
    return m_textPart ? static_cast<s32>(m_textPart->getLayout().getLines().size()) : 0;
}

s32 CEditNode::lineLength(s32 line) const
{
    // The range test has to come before the index below; callers may pass a line that the layout
    // no longer has.
    if (!m_textPart || line < 0 || line >= lineCount())
        return 0;
    return static_cast<s32>(m_textPart->getLayout().getLines()[static_cast<u32>(line)].size());
}

void CEditNode::clampCursorLine()
{
    const s32 count = lineCount();
    if (m_cursorLine >= count)
        m_cursorLine = count > 0 ? count - 1 : 0;
    if (m_cursorLine < 0)
        m_cursorLine = 0;
}

void CEditNode::updateCursor()
{
    if (!m_textPart || !m_cursorPart)
        return;
    const u32 line = static_cast<u32>(m_cursorLine < 0 ? 0 : m_cursorLine);
    // At the line start the first character's left edge is used, otherwise the right edge of the
    // character before the cursor. The height comes from the line's top, not from the character.
    const core::rectf rect = m_textPart->getCharRect(line, m_cursorColumn < 0 ? 0 : m_cursorColumn);
    const f32 x = m_cursorColumn < 0 ? rect.upperLeft.x : rect.lowerRight.x;
    const f32 y = m_textPart->getLineTop(line);
    m_cursorPart->setPosition(core::vector3df(x, y, 0.0f));
}

void CEditNode::setFocused(bool focused)
{
    CControlNode::setFocused(focused);
    // Asks isFocused rather than using the argument, so the cursor follows what the base class has
    // settled on.
    if (m_cursorPart)
        m_cursorPart->setVisible(isFocused());
}

// ---- template ----------------------------------------------------------------------

void CEditNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    CControlNode::instantiateTemplate();
    // Must come before the lookup: a template without these parts then leaves both pointers null.
    releaseParts();
    if (CControlNode* root = getTemplateRoot())
    {
        m_textPart = core::share(nodeCast<CTextNode>(root->findChild(core::NameId("Text"), 1)));
        // What is typed is shown as typed: a "%" opens no dictionary key,
        // and the cursor's columns are the text's own.
        if (m_textPart)
            m_textPart->setLiteral(true);
        if (m_textPart)
            m_cursorPart = core::share(m_textPart->findChild(core::NameId("Cursor"), 1));
    }
    // The field may have had the focus before this template was made, so the new cursor part takes
    // its visibility from the current flag.
    if (m_cursorPart)
        m_cursorPart->setVisible(isFocused());
    // Fills the new text part and puts the cursor at the end; it also restarts the key delay.
    setText(m_text);
}

// ---- input -------------------------------------------------------------------------

bool CEditNode::onMouseLeftDown(CEventInputMouseLeftDown* event)
{
    if (!CControlNode::onMouseLeftDown(event))
        return false;
    if (!m_textPart)
        return true;
    // The inverse below needs a current matrix, so a pending transform is worked out first.
    if (m_textPart->isTransformDirty())
        m_textPart->updateAbsoluteTransformation();
    core::vector2df local(static_cast<f32>(event->x), static_cast<f32>(event->y));
    core::matrix4 inverse(core::matrix4::INIT_NOTHING);
    // Brings the click from the event's coordinates into the text part's own, where the characters
    // are laid out.
    if (m_textPart->getAbsoluteTransformation().getInverse(inverse))
        inverse.transformVector(local);
    s32 line = 0;
    s32 column = -1;
    if (m_textPart->getCharIndexAt(local, &line, &column) < 0 && lineCount() == 0)
    {
        line = 0;
        column = -1;
    }
    m_cursorLine = line;
    m_cursorColumn = column;
    updateCursor();
    return true;
}

// Needs a text part, which onKeyDown has checked. m_text is taken over before the event is posted,
// so a receiver reading getText sees the edit.
void CEditNode::finishEdit()
{
    m_text = m_textPart->getText();
    updateCursor();
    auto changed = core::adopt(new CEventNodeValueChanged(this));
    postEventToParent(ERM_SELF_UP, changed.get());
}

bool CEditNode::onKeyDown(CEventInputKeyDown* event)
{
    // Without a text part keys are taken as handled and do nothing.
    if (!m_textPart)
        return true;
    // With the delay at 100, a text set at 5000 swallows a key at 5100 and lets one at 5101
    // through. The unsigned difference stays right when the clock wraps round.
    if (m_timeSet && now() - m_lastSetTime <= m_keyDelay)
        return true;
    clampCursorLine();
    const s32 last = lineCount() - 1;
    // Cases that change the text break out to finishEdit; cursor moves return on their own, so
    // they post no event.
    switch (event->key)
    {
    case KEY_BACKSPACE:
        if (m_cursorLine == 0 && m_cursorColumn < 0)
            return true;
        if (m_cursorColumn < 0)
        {
            // The line break before the line goes.
            const s32 previous = m_cursorLine - 1;
            const s32 length = lineLength(previous);
            m_textPart->removeChar(static_cast<u32>(previous), static_cast<u32>(length));
            m_cursorLine = previous;
            m_cursorColumn = length - 1;
        }
        else
        {
            m_textPart->removeChar(static_cast<u32>(m_cursorLine), static_cast<u32>(m_cursorColumn));
            --m_cursorColumn;
        }
        break;
    case KEY_ENTER:
        // A full field, or a mask without line breaks, takes the key without inserting anything.
        if ((m_maxTextLength != -1 && static_cast<s32>(m_text.size()) >= m_maxTextLength) || !acceptsChar(10))
            return true;
        m_textPart->insertChar(u'\n', static_cast<u32>(m_cursorLine), static_cast<u32>(m_cursorColumn + 1));
        ++m_cursorLine;
        m_cursorColumn = -1;
        break;
    case KEY_END:
        m_cursorColumn = lineLength(m_cursorLine) - 1;
        updateCursor();
        return true;
    case KEY_HOME:
        m_cursorColumn = -1;
        updateCursor();
        return true;
    case KEY_LEFT:
        --m_cursorColumn;
        if (m_cursorColumn < 0)
        {
            if (m_cursorColumn < -1 && m_cursorLine > 0)
            {
                --m_cursorLine;
                m_cursorColumn = lineLength(m_cursorLine) - 1;
            }
            else
                m_cursorColumn = -1;
        }
        updateCursor();
        return true;
    case KEY_UP:
        // On the first line the key goes to the control's own handling instead.
        if (m_cursorLine == 0)
            return CControlNode::onKeyDown(event);
        --m_cursorLine;
        // A shorter line pulls the cursor to its end: column 5 on a line of 3 characters becomes
        // 2, and an empty line gives -1.
        if (m_cursorColumn > lineLength(m_cursorLine) - 1)
            m_cursorColumn = lineLength(m_cursorLine) - 1;
        updateCursor();
        return true;
    case KEY_RIGHT: {
        const s32 lastColumn = lineLength(m_cursorLine) - 1;
        ++m_cursorColumn;
        if (m_cursorColumn > lastColumn)
        {
            // Past the end the cursor moves to the start of the next line, or stays at the end of
            // the last one.
            m_cursorColumn = lastColumn;
            if (m_cursorLine < last)
            {
                ++m_cursorLine;
                m_cursorColumn = -1;
            }
        }
        updateCursor();
        return true;
    }
    case KEY_DOWN:
        // Also true for an empty layout, where last is -1, so the key then goes to the control.
        if (m_cursorLine >= last)
            return CControlNode::onKeyDown(event);
        ++m_cursorLine;
        if (m_cursorColumn < 0)
            m_cursorColumn = 0;
        if (m_cursorColumn > lineLength(m_cursorLine) - 1)
            m_cursorColumn = lineLength(m_cursorLine) - 1;
        updateCursor();
        return true;
    case KEY_DELETE:
        // Removes the character after the cursor, so the column stays. At a line's end the index
        // is that of the break, as in the backspace case.
        m_textPart->removeChar(static_cast<u32>(m_cursorLine), static_cast<u32>(m_cursorColumn + 1));
        break;
    default: {
        const c16 character = event->character;
        // Keys without a character, and characters the mask or the font refuses, are left to the
        // control; one refused for length is swallowed below.
        if (character == 0 || !acceptsChar(character) || !fontDraws(character))
            return CControlNode::onKeyDown(event);
        if (m_maxTextLength != -1 && static_cast<s32>(m_text.size()) >= m_maxTextLength)
            return true;
        m_textPart->insertChar(character, static_cast<u32>(m_cursorLine), static_cast<u32>(m_cursorColumn + 1));
        ++m_cursorColumn;
        break;
    }
    }
    // Finishing reports the edit, which may reach code that releases this
    // field.
    const auto self = core::share(this);
    // Needs the reference above, since the event is posted from within this field.
    finishEdit();
    return true;
}

bool CEditNode::onKeyUp(CEventInputKeyUp*)
{
    // Editing happens on key down; the release is reported as unhandled and does not reach the
    // control's own method.
    return false;
}

// ---- copies and scene files ------------------------------------------------------------

void CEditNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CControlNode::copyFrom(source, sceneManager);
    const CEditNode* edit = nodeCast<const CEditNode>(source);
    if (!edit || edit == this)
        return;
    // Goes through the setter so an existing part shows the text. The limit and the mask may
    // follow it, as setText checks neither.
    setText(edit->m_text);
    m_maxTextLength = edit->m_maxTextLength;
    setInputMask(edit->m_inputMask);
}

void CEditNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CControlNode::saveProperties(container);
    if (!m_text.empty())
        container->setStringW("Text", m_text);
    // The defaults, no limit, no mask and empty text, are not written; on loading, a missing entry
    // leaves the present value.
    if (m_maxTextLength != -1)
        container->setInt("MaxTextLength", m_maxTextLength);
    if (!m_inputMask.empty())
        container->setString("InputMask", m_inputMask);
}

void CEditNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CControlNode::loadProperties(container);
    if (container->contains("Text"))
        setText(propertyToStringW(container->get("Text")));
    if (container->contains("MaxTextLength"))
    {
        const CPropertyDataInt* number = propertyCast<CPropertyDataInt>(container->get("MaxTextLength"));
        // A stored value that is not an integer counts as 0, not as the unlimited -1, and at 0 no
        // typed character is inserted.
        m_maxTextLength = number ? number->value : 0;
    }
    // Goes through the setter because m_maskClasses has to be worked out again from the letters.
    if (container->contains("InputMask"))
        setInputMask(propertyToString(container->get("InputMask")));
}
} // namespace ketra::scene
