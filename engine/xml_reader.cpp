/*
 * Turns model-file text into a tree of elements in one forward pass and answers simple lookups on
 * that tree. Create reads a file and hands its text to Parse, which keeps a stack of open elements
 * and one shared position; the innermost open element decides what a character means. The
 * attribute text of a start tag goes to TXMLParams, which splits it into names and values. Parents
 * own their children, so the pointers that the lookups of TXML return are good only while the tree
 * lives.
 */
#include "engine/xml_reader.h"

#include "engine/file_utils.h"
#include "engine/system.h"
#include "engine/text.h"

#include <utility>

namespace {

bool IsXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters from first to last (0-based, both included) with tab, LF, CR and space removed at both
// ends; empty when last is before first.
std::string Piece(std::string_view text, size_t first, size_t lastPlusOne) {
    // lastPlusOne is exclusive and may run past the text: Piece(" a b ", 0, 5) narrows to 1 and 4
    // and returns "a b".
    if (lastPlusOne <= first || first >= text.size())
        return {};
    if (lastPlusOne > text.size())
        lastPlusOne = text.size();
    while (first < lastPlusOne && IsXmlBlank(text[first]))
        ++first;
    while (lastPlusOne > first && IsXmlBlank(text[lastPlusOne - 1]))
        --lastPlusOne;
    return std::string(text.substr(first, lastPlusOne - first));
}

// Trimming comes before the quotes are removed, so blanks around the quotes go and blanks inside
// them stay.
std::string Unquoted(std::string_view text, size_t first, size_t lastPlusOne) {
    return StripQuotes(Piece(text, first, lastPlusOne));
}

enum ScanState { Seek, TagName, AttributePart, Content, Closing };

// One element being scanned.
struct Frame {
    TXML* node;
    size_t begin;
    ScanState state = Seek;
    size_t tokenStart = 0;
    bool inQuotes = false;
};

} // namespace

// Walks three states: 0 looks for a name, 1 reads it up to "=", 2 reads the value. In name="a b"
// begun stays false until the closing quote, so the inner space does not end the value and the
// next space does.
TXMLParams::TXMLParams(std::string_view text) {
    int state = 0;
    size_t nameStart = 0, valueStart = 0;
    bool inQuotes = false, begun = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (state == 0) {
            if (IsXmlBlank(c))
                continue;
            Params.push_back({});
            nameStart = i;
            inQuotes = false;
            begun = false;
            state = 1;
        } else if (state == 1) {
            if (c == '=') {
                Params.back().Name = Piece(text, nameStart, i);
                valueStart = i + 1;
                state = 2;
            }
        } else {
            if (c == '"')
                inQuotes = !inQuotes;
            if (c != ' ' && !inQuotes) {
                begun = true;
            } else if (begun) {
                Params.back().Value = Unquoted(text, valueStart, i);
                state = 0;
            }
        }
    }
    // The text can end before a space closes the value, as count=3 does. A last word without "="
    // becomes a value with an empty name.
    if (state == 1)
        Params.back().Value = Unquoted(text, nameStart, text.size());
    else if (state == 2)
        Params.back().Value = Unquoted(text, valueStart, text.size());
}

TXMLParam TXMLParams::Find(std::string_view name) const {
    for (const TXMLParam& p : Params)
        if (p.Name == name)
            return p;
    return {};
}

TXMLParam TXMLParams::Get(int32_t index) const {
    if (index < 0 || index >= Count())
        return {};
    return Params[static_cast<size_t>(index)];
}

TXML::~TXML() {
    // Frees the tree without recursion, so a deep tree cannot exhaust the stack.
    std::vector<std::unique_ptr<TXML>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TXML> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children)
            pending.push_back(std::move(child));
        // The entries are null after the move. Left in place, they would be popped by the
        // destructor of node, which would then read through a null pointer.
        node->Children.clear();
    }
}

std::unique_ptr<TXML> TXML::Create(std::string_view path) {
    std::string text;
    if (!ReadWholeFile(path, text))
        FatalError("TXML.Create(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    return Parse(text, 1);
}

// In <a id="1">x</a> the tag ends at offset 2, the attributes at 9 and the text at 11; the ">" at
// 14 gives Consumed 14 and ends the scan, so anything after the first element is not read.
std::unique_ptr<TXML> TXML::Parse(std::string_view text, int32_t start) {
    auto root = std::make_unique<TXML>();
    std::vector<Frame> stack;
    stack.push_back({root.get(), start > 1 ? static_cast<size_t>(start - 1) : 0});
    size_t i = stack.back().begin;
    while (!stack.empty()) {
        Frame& f = stack.back();
        TXML& node = *f.node;
        bool complete = false;
        if (i >= text.size()) {
            // The text ended inside this element: it runs to the end, and so does every element
            // around it.
            node.Consumed = f.begin < text.size() ? static_cast<int32_t>(text.size() - f.begin) : 0;
            stack.pop_back();
            continue;
        }
        const char c = text[i];
        switch (f.state) {
        case Seek:
            if (c == '<') {
                f.tokenStart = i + 1;
                f.state = TagName;
            }
            break;
        case TagName:
            // A declaration or comment is not skipped to its end; the scan just looks for the next
            // "<", and the element found there fills this same node.
            if (c == '!' || c == '?') {
                f.state = Seek;
            } else if (c == ' ' || c == '/' || c == '>') {
                node.Tag = Piece(text, f.tokenStart, i);
                f.tokenStart = i + 1;
                f.state = c == ' ' ? AttributePart : c == '/' ? Closing : Content;
            }
            break;
        case AttributePart:
            // A "/" or ">" inside double quotes belongs to the value, so path="a/b" does not close
            // the tag.
            if (c == '"') {
                f.inQuotes = !f.inQuotes;
            } else if ((c == '/' || c == '>') && !f.inQuotes) {
                node.Attributes = std::make_unique<TXMLParams>(Piece(text, f.tokenStart, i));
                f.tokenStart = i + 1;
                f.state = c == '/' ? Closing : Content;
            }
            break;
        case Content:
            // Quotes count in content too: a "<" between two double quotes is plain text.
            if (c == '"') {
                f.inQuotes = !f.inQuotes;
            } else if (c == '<' && !f.inQuotes) {
                node.Text += Piece(text, f.tokenStart, i);
                size_t close = text.find('>', i);
                if (close == std::string_view::npos) {
                    // Nothing after this can close an element: the rest is not gathered again and
                    // again at every further "<".
                    i = text.size();
                    continue;
                }
                // Trimmed, so an end tag with a blank before its ">" still matches.
                std::string inner = Piece(text, i + 1, close);
                if (inner.size() == node.Tag.size() + 1 && inner[0] == '/' &&
                    inner.compare(1, std::string::npos, node.Tag) == 0) {
                    f.state = Closing;
                } else {
                    node.Children.push_back(std::make_unique<TXML>());
                    TXML* child = node.Children.back().get();
                    stack.push_back({child, i}); // invalidates f
                    continue;                    // the child's scan starts at this "<"
                }
            }
            break;
        case Closing:
            if (c == '>') {
                node.Consumed = static_cast<int32_t>(i - f.begin);
                complete = true;
            }
            break;
        }
        ++i;
        if (complete) {
            stack.pop_back();
            // The parent resumes right after the child's closing ">", which starts its next text.
            if (!stack.empty())
                stack.back().tokenStart = i;
        }
    }
    return root;
}

TXML* TXML::Child(int32_t index) const {
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return Children[static_cast<size_t>(index)].get();
}

TXML* TXML::FindChild(std::string_view tag) const {
    for (const auto& child : Children)
        if (child->Tag == tag)
            return child.get();
    return nullptr;
}

// An attribute name may occur more than once; each occurrence is tried. With exact false, an empty
// value matches the first child that has the tag and the attribute.
TXML* TXML::FindChildByParam(std::string_view tag, std::string_view name, bool exact,
                             std::string_view value) const {
    for (const auto& child : Children) {
        if (child->Tag != tag || !child->Attributes)
            continue;
        for (const TXMLParam& p : child->Attributes->Params) {
            if (p.Name != name)
                continue;
            if (exact ? p.Value == value : p.Value.find(value) != std::string::npos)
                return child.get();
        }
    }
    return nullptr;
}

// Tells a missing attribute from one whose value is empty; the Value that Find returns is empty
// for both.
bool TXML::HasParam(std::string_view name) const {
    if (!Attributes)
        return false;
    for (const TXMLParam& p : Attributes->Params)
        if (p.Name == name)
            return true;
    return false;
}
