/*
 * Fixes how TIniFile splits text into sections and lines, answers reads by key and item, and saves
 * with as little change to the layout as it can. Most tests load a text, select a section, read or
 * write in it and compare the saved text. A line stays raw until a key lookup reaches and parses
 * it, so even a read can change what is saved. The selected section and the current line are state
 * of the object: later reads and writes depend on the selection made before them.
 */
#include "engine/ini_file.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

struct ReadCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    // -1 asks for the whole value. Items count from 1, and 0 gives an empty result.
    int32_t item;
    const char* expected;
};

// Values split at commas except inside brackets or quotes. Brackets close at the first closing
// one: "(a,(b),c),d" splits into "(a,(b)", "c)" and "d", so item 2 is "c)". Brackets and quotes
// stay part of the item.
TEST(IniRead, KeysItemsAndSections) {
    const ReadCase cases[] = {
        {"byte-order mark before the header", "\xEF\xBB\xBF[Main]\r\nA=1", "Main", "A", -1, "1"},
        {"lines before the first header", "A=1\r\n[S]\r\nA=2", "", "A", -1, "1"},
        {"header without closing bracket", "[Main\nA=1", "Main", "A", -1, "1"},
        {"blanks around the name", "[ Main ] ; note\nA=1", "Main", "A", -1, "1"},
        {"blanks around the separator", "[M]\n  Name  =  x y  \n", "M", "Name", -1, "x y"},
        {"separator inside the value", "[M]\nk=a=b", "M", "k", -1, "a=b"},
        {"longer key is another key", "[M]\nNameX=x", "M", "Name", -1, ""},
        {"blank-separated text is no key", "[M]\nName x=y", "M", "Name", -1, ""},
        {"line without separator", "[M]\nName x", "M", "Name", -1, ""},
        {"keys compare with case", "[M]\nKey=1", "M", "key", -1, ""},
        {"duplicate key: the first wins", "[M]\nk=1\nk=2", "M", "k", -1, "1"},
        {"plain item", "[M]\nk = a, (b, c), \"d, e\", f", "M", "k", 1, "a"},
        {"bracketed item", "[M]\nk = a, (b, c), \"d, e\", f", "M", "k", 2, "(b, c)"},
        {"quoted item keeps quotes", "[M]\nk = a, (b, c), \"d, e\", f", "M", "k", 3, "\"d, e\""},
        {"last item", "[M]\nk = a, (b, c), \"d, e\", f", "M", "k", 4, "f"},
        {"past the last item", "[M]\nk = a, (b, c), \"d, e\", f", "M", "k", 5, ""},
        {"brackets do not nest", "[M]\nk=(a,(b),c),d", "M", "k", 2, "c)"},
        {"unclosed quote runs to the end", "[M]\nk=\"a,b", "M", "k", 1, "\"a,b"},
        {"empty item between separators", "[M]\nk=a,,b", "M", "k", 2, ""},
        {"item after an empty one", "[M]\nk=a,,b", "M", "k", 3, "b"},
        {"empty value has no item", "[M]\nk=", "M", "k", 1, ""},
        {"item 0 names nothing", "[M]\nk=a,b", "M", "k", 0, ""},
        {"last line without line feed", "[M]\nk=a\nz=1", "M", "z", -1, "1"},
        {"repeated header is a new section", "[M]\nk=1\n[M]\nk=2\nj=3", "M", "j", -1, ""},
    };
    for (const auto& c : cases) {
        TIniFile ini;
        ini.LoadFromText(c.text);
        // Lines before the first header form a section whose name is empty. Of two sections with
        // one name the first is selected, so j in the second [M] is not found.
        ASSERT_TRUE(ini.SelectSection(c.section)) << c.what;
        EXPECT_EQ(ini.ReadString(c.key, c.item), c.expected) << c.what;
    }
}

// Each separating comma ends an item, and what follows the last one counts if it is not empty. So
// "a,b," has 2 items, "," has one empty item and an empty value has none.
TEST(IniRead, ValueCountFollowsTheListRules) {
    const struct {
        const char* line;
        int32_t count;
    } cases[] = {
        {"k=a,,b", 3}, {"k=a,b,", 2}, {"k=", 0}, {"k=,", 1}, {"k=(a,b),[c,d],{e,f}", 3}, {"other=1", 0},
    };
    for (const auto& c : cases) {
        TIniFile ini;
        ini.LoadFromText(std::string("[M]\n") + c.line);
        ini.SelectSection("M");
        EXPECT_EQ(ini.ValueCount("k"), c.count) << c.line;
    }
}

TEST(IniRead, TypedReadsFallBackToTheDefaultOnlyWhenEmpty) {
    TIniFile ini;
    ini.LoadFromText("[M]\nOn=Yes\nOff=No\nTrue=true\nEmpty=\nNum=-42\nPair=3,7.5\nZero=0\n"
                     "Name=\xD0\x96\xC3\xA9");
    ini.SelectSection("M");
    EXPECT_TRUE(ini.ReadBool("On", -1, false));
    EXPECT_FALSE(ini.ReadBool("Off", -1, true));
    EXPECT_TRUE(ini.ReadBool("True", -1, false));
    // A key that is there without text gets the default, just like a missing key.
    EXPECT_TRUE(ini.ReadBool("Empty", -1, true));
    EXPECT_TRUE(ini.ReadBool("Missing", -1, true));
    EXPECT_EQ(ini.ReadInteger("Num", -1, 5), -42);
    EXPECT_EQ(ini.ReadInteger("Empty", 1, 5), 5);
    // "0" is text, so the default 5 is not used.
    EXPECT_EQ(ini.ReadInteger("Zero", -1, 5), 0);
    EXPECT_EQ(ini.ReadInteger("Pair", 1, 0), 3);
    EXPECT_FLOAT_EQ(ini.ReadFloat("Pair", 2, 0.0f), 7.5f);
    EXPECT_FLOAT_EQ(ini.ReadFloat("Missing", -1, 1.25f), 1.25f);
    // The file's bytes are read as UTF-8: D0 96 gives U+0416 and C3 A9 gives U+00E9.
    EXPECT_EQ(ini.ReadWideString("Name"), u"\u0416\u00e9");
}

TEST(IniRead, NothingSelectedReadsEmpty) {
    TIniFile ini;
    ini.LoadFromText("A=1\n[M]\nB=2");
    // Loading selects nothing, not even the nameless first section that holds A.
    EXPECT_EQ(ini.ReadString("A"), "");
    EXPECT_EQ(ini.LineCount(), 0);
    EXPECT_EQ(ini.CurrentLine(), -1);
    EXPECT_FALSE(ini.SelectSection("Missing"));
    EXPECT_FALSE(ini.SelectSectionIndex(2));
    EXPECT_FALSE(ini.SelectSectionIndex(-1));
    // With no section selected the write has nowhere to go and is dropped; the saved text below
    // shows no new line.
    ini.WriteString("A", "x");
    EXPECT_EQ(ini.SaveToText(), "A=1\r\n[M]\r\nB=2");
    EXPECT_TRUE(ini.SelectSectionIndex(0));
    EXPECT_EQ(ini.ReadString("A"), "1");
    EXPECT_EQ(ini.SectionName(1), "M");
    // An index past the end gives an empty name, which looks the same as the nameless section 0.
    EXPECT_EQ(ini.SectionName(2), "");
}

TEST(IniLines, RawLinesUntilAKeyReachesThem) {
    TIniFile ini;
    ini.LoadFromText("[M]\r\n; comment\r\n\r\nk = v\r\nx");
    ini.SelectSection("M");
    // A blank line counts as a line, so "k = v" has index 2.
    EXPECT_EQ(ini.LineCount(), 4);
    EXPECT_EQ(ini.ReadLine(0), "; comment");
    EXPECT_EQ(ini.CurrentLine(), 0);
    EXPECT_EQ(ini.ReadLine(1), ""); // blank
    // Reading a blank line by index leaves the current line where it was.
    EXPECT_EQ(ini.CurrentLine(), 0);
    EXPECT_EQ(ini.ReadLine(2), "k = v");
    EXPECT_EQ(ini.ReadLine(3), "x");
    EXPECT_EQ(ini.ReadLine(4), "");
    EXPECT_EQ(ini.ReadLine(-1), "");
    EXPECT_EQ(ini.ReadString("k"), "v");
    EXPECT_EQ(ini.CurrentLine(), 2);
    EXPECT_EQ(ini.ReadLine(2), ""); // parsed now

    ini.SelectSection("M");
    std::vector<std::string> seen;
    // The loop runs by LineCount because an empty string does not mean the end: the blank line and
    // the parsed k line both give one. After four reads the current line is 4, one past the last.
    for (int32_t i = 0; i < ini.LineCount(); ++i)
        seen.push_back(ini.ReadNextLine());
    EXPECT_EQ(seen, (std::vector<std::string>{"; comment", "", "", "x"}));
    EXPECT_EQ(ini.CurrentLine(), 4);
}

// The change runs on the loaded text with a section already selected. saved is the whole text, so
// lines that should stay untouched are checked too.
struct WriteCase {
    const char* what;
    std::string text;
    std::function<void(TIniFile&)> change;
    std::string saved;
};

TEST(IniWrite, WritesKeepTheLayout) {
    // A missing key is added at the end of the selected section, not of the file. Written as item
    // 3 it gets two empty items in front, "k=,,v"; written as item 0 it gets no value.
    const WriteCase cases[] = {
        {"missing key written as item 3", "[M]\r\na=1", [](TIniFile& i) { i.WriteString("k", "v", 3); },
         "[M]\r\na=1\r\nk=,,v"},
        {"missing key with item 0 has no value", "[M]", [](TIniFile& i) { i.WriteString("k", "v", 0); },
         "[M]\r\nk="},
        {"item read normalises the line", "[M]\r\nk = 1 , 2 , 3\r\nother = 1 , 2",
         [](TIniFile& i) {
             // Reading an item splits the value, and a split value is joined again with bare
             // commas. So this line loses its blanks without being written, while "other", which
             // no lookup parsed, keeps its own. Reading a whole value that is not split drops just
             // the blanks around the "=".
             EXPECT_EQ(i.ReadString("k", 2), "2");
             EXPECT_EQ(i.ReadString("k"), "1,2,3");
         },
         "[M]\r\nk=1,2,3\r\nother = 1 , 2"},
        {"whole read keeps item blanks", "[M]\r\nk = 1 , 2",
         [](TIniFile& i) { EXPECT_EQ(i.ReadString("k"), "1 , 2"); }, "[M]\r\nk=1 , 2"},
        {"item write lengthens the list", "[M]\r\nk=a", [](TIniFile& i) { i.WriteString("k", "c", 3); },
         "[M]\r\nk=a,,c"},
        {"item write replaces one item", "[M]\r\nk=a, (b,c), d",
         [](TIniFile& i) { i.WriteString("k", "x", 2); }, "[M]\r\nk=a,x,d"},
        {"whole write replaces a split value", "[M]\r\nk=a,b",
         [](TIniFile& i) {
             // This splits the value into a and z. The whole write after it must throw those items
             // away, or they would be saved in place of q.
             i.WriteString("k", "z", 2);
             i.WriteString("k", "q");
             EXPECT_EQ(i.ValueCount("k"), 1);
         },
         "[M]\r\nk=q"},
        {"duplicate key: the first is written", "[M]\r\nk=1\r\nk=2",
         [](TIniFile& i) { i.WriteInteger("k", 3); }, "[M]\r\nk=3\r\nk=2"},
        {"header tail kept", "[Main] ; comment\r\nA=1", [](TIniFile& i) { i.WriteBool("A", false); },
         "[Main] ; comment\r\nA=No"},
        {"typed writes", "[M]",
         [](TIniFile& i) {
             i.WriteInteger("I", -7);
             i.WriteFloat("F", 1.5f);
             i.WriteBool("B", true);
             // The wide text is stored as UTF-8, so U+0416 becomes D0 96.
             i.WriteString("W", std::u16string_view(u"\u0416"));
         },
         "[M]\r\nI=-7\r\nF=1.5\r\nB=Yes\r\nW=\xD0\x96"},
        {"new key goes to the selected section", "[A]\r\nx=1\r\n[M]\r\ny=2\r\n[C]",
         [](TIniFile& i) { i.WriteString("k", "v"); }, "[A]\r\nx=1\r\n[M]\r\ny=2\r\nk=v\r\n[C]"},
        {"empty section name written back", "[A]\r\nx=1\r\n[]\r\ny=2",
         [](TIniFile& i) {
             // The section is reached by its index here. Its header has to be saved as "[]",
             // unlike that of the nameless first section, which has none.
             i.SelectSectionIndex(1);
             i.WriteString("y", "3");
         },
         "[A]\r\nx=1\r\n[]\r\ny=3"},
    };
    for (const auto& c : cases) {
        TIniFile ini;
        ini.LoadFromText(c.text);
        // Rows without an [M] section work on their first section.
        if (!ini.SelectSection("M"))
            ini.SelectSectionIndex(0);
        c.change(ini);
        EXPECT_EQ(ini.SaveToText(), c.saved) << c.what;
    }
}

// Raw lines keep their inner blanks, as in "A = 1"; blanks at both ends go. Lines are joined with
// CR LF and none is put after the last, so a final line end is lost and LF files change. A
// byte-order mark is dropped before a header but kept when it is the whole text.
TEST(IniSave, UntouchedDocumentsComeBackAsLoaded) {
    const struct {
        const char* what;
        std::string loaded;
        std::string saved;
    } cases[] = {
        {"CR LF text without final line end", "[Main]\r\nA = 1\r\n; note\r\n\r\nB=x\r\n[Two]\r\nC=2",
         "[Main]\r\nA = 1\r\n; note\r\n\r\nB=x\r\n[Two]\r\nC=2"},
        {"nameless first section", "A=1\r\n[S]\r\nB=2", "A=1\r\n[S]\r\nB=2"},
        {"last section without lines", "[A]\r\nx=1\r\n[B]", "[A]\r\nx=1\r\n[B]"},
        {"empty section name", "[A]\r\n[]\r\ny=2", "[A]\r\n[]\r\ny=2"},
        {"final line end dropped", "[M]\r\nA=1\r\n", "[M]\r\nA=1"},
        {"LF lines become CR LF", "[M]\nA=1\nB=2", "[M]\r\nA=1\r\nB=2"},
        {"line ends trimmed", "[M]  \r\n  A=1 \t\r\n", "[M]\r\nA=1"},
        {"byte-order mark dropped", "\xEF\xBB\xBF[M]\r\nA=1", "[M]\r\nA=1"},
        {"lone mark line stays", "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        {"empty file", "", ""},
    };
    for (const auto& c : cases) {
        TIniFile ini;
        ini.LoadFromText(c.loaded);
        EXPECT_EQ(ini.SaveToText(), c.saved) << c.what;
        // What the first save normalises has to be final: loading and saving that text again must
        // change nothing, or files would drift with use.
        TIniFile again;
        again.LoadFromText(ini.SaveToText());
        EXPECT_EQ(again.SaveToText(), c.saved) << c.what << " (second round)";
    }
}

TEST(IniSave, ClearDropsEverything) {
    TIniFile ini;
    ini.LoadFromText("[A]\r\nx=1\r\n[B]\r\ny=2");
    ini.SelectSection("B");
    // The section is emptied but keeps its slot, so [B] stays at index 1. With neither name nor
    // lines left, it adds nothing to the saved text.
    ini.ClearSection(0);
    // An index past the end is ignored.
    ini.ClearSection(7);
    EXPECT_EQ(ini.SectionCount(), 2);
    EXPECT_EQ(ini.SectionName(0), "");
    EXPECT_EQ(ini.SaveToText(), "[B]\r\ny=2");
    // Clear also drops the selection: the current line goes back to -1 and y is no longer found.
    ini.Clear();
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_EQ(ini.CurrentLine(), -1);
    EXPECT_EQ(ini.ReadString("y"), "");
}

TEST(IniFiles, MissingFileGivesEmptyDocumentAndCreatesNothing) {
    TempDir dir;
    std::string path = dir.Folder() + "Missing.ini";
    TIniFile ini;
    // Loaded first to show that a failed Load empties the document; A=1 must not stay readable.
    ini.LoadFromText("[M]\r\nA=1");
    EXPECT_FALSE(ini.Load(path));
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_FALSE(ini.SelectSection(""));
    EXPECT_EQ(ini.ReadInteger("A", -1, 9), 9);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(IniFiles, ReadOnlyFileLoads) {
    TempDir dir;
    std::string path = dir.Write("Locked.ini", "[M]\r\nA=1");
    // Loading must do with read access, since the file has no write bits.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    TIniFile ini;
    EXPECT_TRUE(ini.Load(path));
    ini.SelectSection("M");
    EXPECT_EQ(ini.ReadString("A"), "1");
}

TEST(IniFiles, UnreadablePathEndsTheProgram) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Folder.ini");
    std::string path = dir.Folder() + "Folder.ini";
    TIniFile ini;
    // A missing file makes Load return false, but a path that exists and cannot be read as a file,
    // here a folder, halts the program.
    EXPECT_HALT(ini.Load(path), "TIniFile.Load(" + path + ") -> FILE NOT FOUND!");
}

// The message names the file as the player finds it: a game path's backslashes become the real path.
TEST(IniFiles, TheMissingFileMessageNamesTheRealPath) {
    TempDir dir;
    // A folder where the file should be: the reader cannot open it.
    std::filesystem::create_directories(dir.Path() / "Interface" / "Common" / "Candara.ini");
    TIniFile ini;
    EXPECT_HALT(ini.Load(dir.Folder() + "interface\\Common\\Candara.ini"),
                "TIniFile.Load(" + dir.Folder() + "Interface/Common/Candara.ini) -> FILE NOT FOUND!");
}

TEST(IniFiles, MixedCasePathLoadsAndSavesBackInPlace) {
    TempDir dir;
    dir.Write("Config/Options.ini", "[Main]\r\nA=1\r\n; keep");
    TIniFile ini;
    ASSERT_TRUE(ini.Load(dir.Folder() + "CONFIG\\options.INI"));
    // The folder is returned as the caller spelled it, not as it is on disk.
    EXPECT_EQ(ini.GetFolder(), dir.Folder() + "CONFIG\\");
    ini.SelectSection("Main");
    ini.WriteString("A", "2");
    // Without an argument Save goes back to the path given to Load. That path is matched without
    // case again, so Options.ini is replaced and no second file appears.
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(dir.Read("Config/Options.ini"), "[Main]\r\nA=2\r\n; keep");
    // No temporary file is left beside it.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "Config"))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u);
}

TEST(IniFiles, FailedSaveIsReportedAndLeavesTheTargetAlone) {
    TempDir dir;
    TIniFile ini;
    ini.LoadFromText("[M]\r\nA=1");
    // Saving does not create the missing folder.
    EXPECT_FALSE(ini.Save(dir.Folder() + "NoSuchFolder\\Out.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "NoSuchFolder"));
    EXPECT_FALSE(ini.Save()); // nothing loaded: no target
    std::string path = dir.Write("Keep.ini", "old");
    std::filesystem::create_directories(dir.Path() / "Keep.ini.d");
    // A folder stands at the target, and a file cannot be renamed over it.
    EXPECT_FALSE(ini.Save(dir.Folder() + "Keep.ini.d"));
    EXPECT_EQ(dir.Read("Keep.ini"), "old");
    // The failed saves have not harmed the document: it still writes in full.
    EXPECT_TRUE(ini.Save(path));
    EXPECT_EQ(dir.Read("Keep.ini"), "[M]\r\nA=1");
}

} // namespace
