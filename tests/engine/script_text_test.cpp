/*
 * Pins down how the script reader splits an ini-like file into lines, sections, keys and
 * comma-separated fields. Each test writes a small file, builds a TScript from its path and
 * queries it; the boolean constructor argument decides whether lines are filtered on loading.
 * Lookups work on the currently selected section, so results depend on the last successful
 * selection. Absent keys, files and sections lead to empty or default values.
 */
#include "engine/file_utils.h"
#include "engine/packed_file.h"
#include "engine/script_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase {
    const char* key;
    int32_t field;
    const char* expected;
};

TEST(ScriptText, ReadsValuesAndFields) {
    TempDir dir;
    std::string path = dir.Write("Options_AI.ini", "[DefaultRules]\r\n"
                                                   "Speed=1\r\n"
                                                   "Speed=2\r\n"
                                                   "List=10, \"a, b\", 30\r\n"
                                                   "Pair=(1, 2)\r\n"
                                                   " Padded  =  x y  \r\n"
                                                   "Tabbed=a\tb\r\n"
                                                   "Eq=A=B\r\n"
                                                   "Lone=\"\r\n"
                                                   "Open=\"abc, d\r\n");
    TScript s(path, true);
    ASSERT_TRUE(s.SelectSection("DefaultRules"));
    // Field 0 is the whole value with its quotes, and fields from 1 are the parts between commas.
    // Quotes protect a comma and are then dropped, so List field 2 is "a, b", but parentheses
    // protect nothing: Pair splits into "(1" and "2)". A field past the last is empty.
    const ReadCase cases[] = {
        {"Speed", 0, "2"}, // the last line wins
        {"List", 2, "a, b"},  {"List", 3, "30"},
        {"List", 4, ""},      {"List", 0, "10, \"a, b\", 30"},
        {"Pair", 1, "(1"},    {"Pair", 2, "2)"},
        {"Padded", 0, "x y"}, {"Padded", 1, "x y"},
        {"Tabbed", 0, "ab"},  {"Eq", 0, "A=B"},
        {"Lone", 1, ""},      {"Open", 1, ""}, // an unclosed quote hides every comma, so there is no field
        {"Missing", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.ReadString(c.key, c.field), c.expected) << c.key << " field " << c.field;
    EXPECT_EQ(s.ReadInteger("Speed", 1, 7), 2);
    EXPECT_EQ(s.ReadInteger("Missing", 1, 7), 7);
    EXPECT_FLOAT_EQ(s.ReadFloat("List", 3, 1.5f), 30.0f);
    // The list has three fields, so field 9 falls back to the default just as a missing key does.
    EXPECT_FLOAT_EQ(s.ReadFloat("List", 9, 1.5f), 1.5f);
    EXPECT_TRUE(s.HasKey("Padded"));
    EXPECT_FALSE(s.HasKey("Missing"));
}

TEST(ScriptText, ReadBool) {
    TempDir dir;
    std::string path = dir.Write("b.ini", "[B]\nA=yes\nB=Y\nC=1\nD=true\nE=2\nF= \nG=no, Yes\n");
    TScript s(path, false);
    struct Case {
        const char* key;
        int32_t field;
        // "yes", "Y" and "1" count as true, but "true" and "2" do not. A blank value or a missing
        // key gives false.
        bool expected;
    } cases[] = {{"A", 0, true},  {"B", 0, true},  {"C", 0, true}, {"D", 0, false}, {"E", 0, false},
                 {"F", 0, false}, {"G", 1, false}, {"G", 2, true}, {"Z", 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(s.ReadBool(c.key, c.field), c.expected) << c.key << " " << c.field;
}

TEST(ScriptText, FilterDropsEmptyValuelessAndCommentLines) {
    TempDir dir;
    std::string text = "[S]\n\nName=\nName=A=B\nOther = \n// comment\n  // kept\n=\nLast=1";
    std::string path = dir.Write("f.ini", text);
    TScript filtered(path, true);
    // "Name=" and "=" go because nothing follows the equals sign, while the blank after "Other ="
    // is enough to keep that line. A comment is dropped only when its slashes open the line, so
    // the indented one stays.
    EXPECT_EQ(filtered.Lines, (TStringArray{"[S]", "Name=A=B", "Other = ", "  // kept", "Last=1"}));
    EXPECT_EQ(filtered.ReadString("Name", 0), "A=B");
    TScript all(path, false);
    // Unfiltered, all nine lines remain, including the blank one and the comment.
    EXPECT_EQ(all.Lines.size(), 9u);
    EXPECT_EQ(all.ReadString("Name", 0), "A=B");
}

TEST(ScriptText, SectionsAndSelection) {
    TempDir dir;
    std::string path =
        dir.Write("s.ini", "Before=0\n[ Trees ]\nA=1\n[Empty]\n[Rocks] tail\nA=2\n[Broken\nA=3\n");
    TScript s(path, false);
    // LastSection is an index, so three headers give 2. "[Rocks] tail" counts as a header despite
    // the text after its bracket.
    ASSERT_EQ(s.LastSection(), 2);
    EXPECT_EQ(s.Sections[0].Name, " Trees ");
    EXPECT_EQ(s.Sections[2].Name, "Rocks");
    // The first section is selected after creation.
    EXPECT_EQ(s.ReadString("A", 0), "1");
    // A key above the first header belongs to no section, so it can't be found.
    EXPECT_FALSE(s.HasKey("Before"));
    // Names must match exactly, including the blanks inside the brackets and the case of letters.
    EXPECT_FALSE(s.SelectSection("Trees"));
    EXPECT_FALSE(s.SelectSection("rocks"));
    ASSERT_TRUE(s.SelectSection("Rocks"));
    EXPECT_EQ(s.ReadString("A", 0), "3"); // "[Broken" is no header
    // A failed selection keeps the previous one.
    EXPECT_FALSE(s.SelectSectionIndex(3));
    EXPECT_FALSE(s.SelectSectionIndex(-1));
    EXPECT_EQ(s.ReadString("A", 0), "3");
    // The empty section ends at the next header, so the A of "[Rocks]" doesn't leak into it.
    ASSERT_TRUE(s.SelectSectionIndex(1));
    EXPECT_FALSE(s.HasKey("A"));
}

TEST(ScriptText, MissingFileOrNoHeadersReadsNothing) {
    TempDir dir;
    TScript missing(dir.Folder() + "none.ini", true);
    // A missing file still yields a usable object: -1 means no section, and reads return their
    // defaults.
    EXPECT_EQ(missing.LastSection(), -1);
    EXPECT_FALSE(missing.SelectSectionIndex(0));
    EXPECT_EQ(missing.ReadInteger("A", 0, 5), 5);
    EXPECT_FALSE(IsFilePresent(dir.Folder() + "none.ini"));
    TScript flat(dir.Write("flat.ini", "A=1\nB=2\n"), true);
    EXPECT_EQ(flat.LastSection(), -1);
    EXPECT_EQ(flat.ReadString("A", 0), "");
    EXPECT_EQ(flat.Folder, dir.Folder());
    EXPECT_EQ(flat.FileName, "flat.ini");
}

TEST(ScriptText, ReadsPackedFiles) {
    TempDir dir;
    std::string path = dir.Folder() + "scene.psi";
    TZipFile z;
    // The packed file has to be closed before the script opens it. The script gets only the path,
    // so it must recognise the packing by itself.
    z.Init();
    z.Open(path, 0);
    std::string text = "[Scene]\r\nLight=1, 2, 3\r\n";
    z.Write(text.data(), static_cast<int32_t>(text.size()));
    ASSERT_TRUE(z.Close(0x39));
    TScript s(path, true);
    EXPECT_EQ(s.ReadInteger("Light", 3, 0), 3);
}

} // namespace
