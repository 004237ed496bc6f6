/*
 * Checks how script text becomes a list of commands, and how JSON values are written, searched and
 * copied. The script tests pass text to parseScript, which fills a command vector or an error
 * string, and then inspect the commands or turn one back into text with scriptLine. Operators and
 * values read from expect and wait lines are the kind of input compareValues takes, tested here on
 * its own. The JSON tests build a tree through set and append, then read it by dotted path or as
 * compact text. No runner or level is started, so each test stands alone.
 */
#include <gtest/gtest.h>

#include "tools/level-runner/RunnerJson.h"
#include "tools/level-runner/RunnerScript.h"

using namespace game::runner;

namespace
{
TEST(RunnerScript, ReadsEveryCommand)
{
    // Fourteen lines give twelve commands, because the comment and the blank line yield none. One
    // line ends in a carriage return and another in two spaces, and neither may reach the parsed
    // values.
    const std::string script = "# a comment\n"
                               "tick 16 x10\n"
                               "\n"
                               "tick 5\r\n"
                               "press start_button\n"
                               "hover 4field\n"
                               "unhover 4field\n"
                               "mouse move 10 -20\n"
                               "mouse up 3 4\n"
                               "rclick\n"
                               "key 27\n"
                               "expect objectives.0.progress == Collect 5 food  \n"
                               "expect stock.food >= 3\n"
                               "dump\n";
    std::vector<SCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript(script, commands, error)) << error;
    // Stops the test on a wrong count, since the checks below index up to commands[11].
    ASSERT_EQ(commands.size(), 12u);
    EXPECT_EQ(commands[0].kind, SCommand::Kind::Tick);
    EXPECT_EQ(commands[0].ms, 16u);
    EXPECT_EQ(commands[0].repeat, 10u);
    // A tick without an "x" part runs once.
    EXPECT_EQ(commands[1].repeat, 1u);
    EXPECT_EQ(commands[1].line, 4);
    EXPECT_EQ(commands[2].node, "start_button");
    EXPECT_EQ(commands[3].kind, SCommand::Kind::Hover);
    EXPECT_EQ(commands[4].kind, SCommand::Kind::Unhover);
    EXPECT_EQ(commands[5].kind, SCommand::Kind::MouseMove);
    EXPECT_EQ(commands[5].y, -20);
    EXPECT_EQ(commands[6].kind, SCommand::Kind::MouseUp);
    EXPECT_EQ(commands[7].kind, SCommand::Kind::RightClick);
    EXPECT_EQ(commands[8].key, 27);
    EXPECT_EQ(commands[9].path, "objectives.0.progress");
    EXPECT_EQ(commands[9].op, "==");
    // The value is the rest of the line: inner spaces stay, the two trailing ones go.
    EXPECT_EQ(commands[9].value, "Collect 5 food");
    EXPECT_EQ(commands[10].op, ">=");
    EXPECT_EQ(commands[11].kind, SCommand::Kind::Dump);
}

TEST(RunnerScript, ReadsAWaitAsAnExpectWithItsLongestWait)
{
    std::vector<SCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript("wait 4000 tasks.0.text == Food the store still lacks: 5\n", commands, error)) << error;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, SCommand::Kind::Wait);
    EXPECT_EQ(commands[0].ms, 4000u);
    EXPECT_EQ(commands[0].path, "tasks.0.text");
    EXPECT_EQ(commands[0].op, "==");
    EXPECT_EQ(commands[0].value, "Food the store still lacks: 5");
}

// Words are told apart by any white space, a carriage return or form feed
// between the operator and the value too.
TEST(RunnerScript, ReadsAWaitWhoseWordsAreSeparatedByOtherWhiteSpace)
{
    // The second line also ends in a vertical tab, which must be dropped for the value to equal
    // "5".
    for (const char* line : {"wait 5000 stock.food >=\r5\n", "wait 5000 stock.food\f>= 5\v\n"})
    {
        std::vector<SCommand> commands;
        std::string error;
        ASSERT_TRUE(parseScript(line, commands, error)) << error;
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].op, ">=");
        EXPECT_EQ(commands[0].value, "5");
    }
}

TEST(RunnerScript, ReadsAClickOnANode)
{
    std::vector<SCommand> commands;
    std::string error;
    ASSERT_TRUE(parseScript("click active_panel/farm_build\n", commands, error)) << error;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, SCommand::Kind::Click);
    EXPECT_EQ(commands[0].node, "active_panel/farm_build");
}

// A player's line written back from its command reads as the same line, so
// a traced line can be played again.
TEST(RunnerScript, WritesAPlayersLineBackAsItReads)
{
    // Each line is already in the form scriptLine writes, with single spaces, so the texts can be
    // compared exactly.
    for (const char* line : {"start", "press 5build2", "click add_warrior", "mouse press 683 760", "mouse up 3 -4",
                             "mouse move 10 20", "rclick", "key 27", "press_object 3", "cancel_object 0",
                             "drag 1 4field", "cast grow", "hover hud/speed", "unhover 4field", "dump"})
    {
        std::vector<SCommand> commands;
        std::string error;
        ASSERT_TRUE(parseScript(std::string(line) + "\n", commands, error)) << error;
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(scriptLine(commands[0]), line);
    }
}

TEST(RunnerScript, RefusesBadLinesWithTheirNumber)
{
    // Covers missing, surplus and non-numeric words, zero repeats or waits, a key code out of
    // range, and unknown commands and operators.
    const char* const bad[] = {"tick", "tick -5", "tick 5 10", "tick 5 x0", "press", "press a b", "mouse down 1 2",
                               "mouse move 1", "rclick now", "key 300", "key esc", "expect a", "expect a ~ 3",
                               "jump 3", "dump 2", "wait", "wait 0 a == 1", "wait soon a == 1", "wait 100 a",
                               "wait 100 a ~ 3", "click", "click a b"};
    for (const char* line : bad)
    {
        std::vector<SCommand> commands;
        std::string error;
        EXPECT_FALSE(parseScript(std::string("dump\n") + line + "\n", commands, error)) << line;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    }
}

// Two numbers compare by value: "5" equals "5.0" and is below "10", though as text it would sort
// after it. Ordering other texts is false, even for "abc" < "abd".
TEST(RunnerScript, ComparesNumbersAndTexts)
{
    struct Case
    {
        const char* actual;
        const char* op;
        const char* expected;
        bool result;
    } cases[] = {
        {"5", "==", "5.0", true}, {"5", "<", "10", true},      {"abc", "==", "abc", true},
        {"abc", "!=", "abd", true}, {"abc", "<", "abd", false}, {"Collect 5 food", "contains", "5 food", true},
        {"true", "==", "true", true}, {"3", ">=", "4", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareValues(c.actual, c.op, c.expected), c.result) << c.actual << c.op << c.expected;
}

TEST(RunnerJson, WritesAndLooksUpPaths)
{
    JsonValue root = JsonValue::object();
    JsonValue& stock = root.set("stock", JsonValue::object());
    stock.set("food", 3);
    JsonValue& fields = root.set("fields", JsonValue::list());
    JsonValue field = JsonValue::object();
    field.set("name", "4field \"a\"");
    fields.append(field);
    root.set("ended", false);
    root.set("medal", 1.5);

    // Members come out in the order they were set, and quotes inside a string are escaped.
    EXPECT_EQ(root.write(false), R"({"stock":{"food":3},"fields":[{"name":"4field \"a\""}],"ended":false,"medal":1.5})");
    JsonValue out;
    ASSERT_TRUE(root.lookup("stock.food", out));
    EXPECT_EQ(out.plainText(), "3");
    ASSERT_TRUE(root.lookup("fields.0.name", out));
    EXPECT_EQ(out.plainText(), "4field \"a\"");
    // On a list, "length" gives the number of items.
    ASSERT_TRUE(root.lookup("fields.length", out));
    EXPECT_EQ(out.plainText(), "1");
    // An index past the end fails the lookup, as does a missing member.
    EXPECT_FALSE(root.lookup("fields.1.name", out));
    EXPECT_FALSE(root.lookup("stock.wood", out));
}

// Copies share their members until a change: a change to either side,
// at the top or through a list inside, leaves the other as it was.
TEST(RunnerJson, CopiesStayApartWhenEitherChanges)
{
    JsonValue root = JsonValue::object();
    root.set("fields", JsonValue::list()).append(1);
    JsonValue copy = root;
    JsonValue fields;
    ASSERT_TRUE(copy.lookup("fields", fields));
    // Changes only this value, to [1,2]; copy must still hold [1].
    fields.append(2);
    copy.set("stock", 5);
    // Setting an existing name replaces its value, so root ends with [3], not [1,3].
    root.set("fields", JsonValue::list()).append(3);
    EXPECT_EQ(root.write(false), R"({"fields":[3]})");
    EXPECT_EQ(copy.write(false), R"({"fields":[1],"stock":5})");
    EXPECT_EQ(fields.write(false), "[1,2]");
}
} // namespace
