/*
 * Checks a forgiving XML reader that turns text or a file into a tree of tags, attributes and
 * text. Outline writes a tree as one line, so a table row can compare shape, attributes and text
 * together. Broken markup yields a partial tree, while a missing file halts the program. Parse
 * takes a start position counted from 1, and the lookups return nodes that belong to the tree, so
 * the root must outlive them.
 */
#include "engine/xml_reader.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// The tree as one line: tag, [attributes], "text", children in braces.
std::string Outline(const TXML& node) {
    std::string out = node.Tag;
    // No list and an empty list differ: <a/> has none, while the blank in "<a >" creates an empty
    // one, shown as [].
    if (node.Attributes) {
        out += "[";
        for (const TXMLParam& p : node.Attributes->Params)
            out += p.Name + "=" + p.Value + ";";
        out += "]";
    }
    if (!node.Text.empty())
        out += "\"" + node.Text + "\"";
    if (!node.Children.empty()) {
        out += "{";
        // A child with an empty tag prints nothing, so two of them leave just the blank between
        // them: "{ }".
        for (size_t i = 0; i < node.Children.size(); ++i)
            out += (i ? " " : "") + Outline(*node.Children[i]);
        out += "}";
    }
    return out;
}

TEST(XmlReader, ParsesTrees) {
    struct Case {
        const char* xml;
        const char* outline;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<!-- exported -->\n<COLLADA><asset/></COLLADA>", "COLLADA{asset}"},
        {"<a><b></b><c/></a>", "a{b c}"},
        {"<a>1 2<b/>3 4</a>", "a\"1 23 4\"{b}"},
        {"<a x=\"1\" name=\"a b\" id=a1/>", "a[x=1;name=a b;id=a1;]"},
        {"<a >t</a>", "a[]\"t\""},
        {"<a>&lt;x&amp;</a>", "a\"&lt;x&amp;\""},
        {"<a>say \"<b>\" now</a>", "a\"say \"<b>\" now\""}, // quotes hide the "<"
        {"<a><b>x</c></a>", "a{b\"x\"{ }}"}, // stray end tags become empty-tag children; b and a never close
        {"<a><b>unclosed", "a{b}"},
        {"<a>text < more", "a\"text\""},
        {"no element", ""},
        {"<a x=\"1/2\">v</a>", "a[x=1/2;]\"v\""},
        {"<a>\n  <float_array count=\"3\">1 2 3</float_array>\n</a>", "a{float_array[count=3;]\"1 2 3\"}"},
    };
    for (const auto& c : cases) {
        // Even "no element" gives a root, with an empty tag, so it can be used without a null
        // check. Entities stay undecoded, the texts around a child are joined without a blank ("1
        // 2" and "3 4" give "1 23 4"), and text that no "<" follows is lost.
        auto root = TXML::Parse(c.xml, 1);
        EXPECT_EQ(Outline(*root), c.outline) << c.xml;
    }
}

TEST(XmlReader, ConsumedCountsToTheClosingBracket) {
    std::string text = "<r><a>xy</a><b/></r>";
    auto root = TXML::Parse(text, 1);
    EXPECT_EQ(root->Consumed, static_cast<int32_t>(text.size()) - 1);
    // Position 4 is the "<" of the inner element. Start plus Consumed is the position of its last
    // ">": 4 + 8 = 12, which lets a caller carry on from there.
    auto a = TXML::Parse(text, 4);
    EXPECT_EQ(a->Tag, "a");
    EXPECT_EQ(a->Consumed, 8);
}

TEST(XmlReader, AttributeParts) {
    // A word without "=" becomes a value with an empty name, as "flag" shows. Values may stand
    // without quotes, and extra blanks between pairs are skipped.
    struct Case {
        const char* part;
        std::vector<std::pair<std::string, std::string>> params;
    } cases[] = {
        {"id=\"a1\" name=\"a b\"", {{"id", "a1"}, {"name", "a b"}}},
        {"  count=3   stride=\"2\"", {{"count", "3"}, {"stride", "2"}}},
        {"flag", {{"", "flag"}}},
        {"url=\"#mesh\"", {{"url", "#mesh"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        TXMLParams p(c.part);
        // Stops the test on a wrong count, before the loop reads positions that may not exist.
        ASSERT_EQ(p.Count(), static_cast<int32_t>(c.params.size())) << c.part;
        for (size_t i = 0; i < c.params.size(); ++i) {
            EXPECT_EQ(p.Get(static_cast<int32_t>(i)).Name, c.params[i].first) << c.part;
            EXPECT_EQ(p.Get(static_cast<int32_t>(i)).Value, c.params[i].second) << c.part;
        }
        // Positions outside the list give an empty pair, not an error.
        EXPECT_EQ(p.Get(-1).Name, "");
        EXPECT_EQ(p.Get(p.Count()).Value, "");
    }
    TXMLParams twice("a=\"1\" a=\"2\"");
    // With a repeated name the first one wins, and an unknown name gives an empty value.
    EXPECT_EQ(twice.Find("a").Value, "1");
    EXPECT_EQ(twice.Find("b").Value, "");
}

TEST(XmlReader, FindsChildren) {
    auto root =
        TXML::Parse("<lib><source/><source id=\"pos-array\"/><source id=\"normals\"/><input/></lib>", 1);
    ASSERT_EQ(root->ChildCount(), 4);
    EXPECT_EQ(root->Child(3)->Tag, "input");
    // Past the end there is no child, which also ends the walk in the depth test below.
    EXPECT_EQ(root->Child(4), nullptr);
    EXPECT_EQ(root->FindChild("source"), root->Child(0));
    EXPECT_TRUE(root->HasChild("input"));
    EXPECT_FALSE(root->HasChild("Input"));
    // The first source has no attribute list and is passed over.
    EXPECT_FALSE(root->Child(0)->HasParam("id"));
    // The flag chooses how values match: true wants the whole value, false a part of it. So
    // "array" finds "pos-array" with false and nothing with true.
    EXPECT_EQ(root->FindChildByParam("source", "id", true, "normals"), root->Child(2));
    EXPECT_EQ(root->FindChildByParam("source", "id", false, "array"), root->Child(1));
    EXPECT_EQ(root->FindChildByParam("source", "id", true, "array"), nullptr);
    EXPECT_TRUE(root->Child(1)->HasParam("id"));
}

TEST(XmlReader, DeepNestingNeedsNoRecursion) {
    std::string text;
    // No tag is closed, so each element becomes the child of the one before it.
    for (int i = 0; i < 200000; ++i)
        text += "<n>";
    auto root = TXML::Parse(text, 1);
    int depth = 0;
    // Walked with a loop, since a recursive helper such as Outline could exhaust the stack at this
    // depth.
    for (const TXML* node = root.get(); node != nullptr; node = node->Child(0))
        ++depth;
    EXPECT_EQ(depth, 200000);
}

TEST(XmlReader, CreateReadsFileAndHaltsWhenMissing) {
    TempDir dir;
    auto root = TXML::Create(dir.Write("m.dae", "<?xml?><COLLADA version=\"1.4\"></COLLADA>"));
    // The prolog is skipped and does not become the root.
    EXPECT_EQ(root->Tag, "COLLADA");
    EXPECT_EQ(root->Attributes->Find("version").Value, "1.4");
    std::string missing = dir.Folder() + "none.dae";
    EXPECT_HALT(TXML::Create(missing), "TXML.Create(" + missing + ") -> FILE NOT FOUND!");
}

} // namespace
