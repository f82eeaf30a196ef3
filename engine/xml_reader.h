// TXML: a small single-pass XML scanner for model files. It knows elements, attributes in double quotes,
// text content, self-closing elements and end tags, and skips declarations and comments by their first
// character. No entities, no validation, no namespaces. TXMLParams holds one element's attributes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TXMLParam {
    std::string Name;
    std::string Value;
};

class TXMLParams {
public:
    // Parses an attribute part such as: id="a1" name="a b" count=3
    explicit TXMLParams(std::string_view text);
    int32_t Count() const { return static_cast<int32_t>(Params.size()); }
    // The first attribute of that name, or one with empty name and value.
    TXMLParam Find(std::string_view name) const;
    // The attribute at a 0-based index; empty name and value outside the list.
    TXMLParam Get(int32_t index) const;

    std::vector<TXMLParam> Params;
};

class TXML {
public:
    // Reads the whole file and parses its first element. A file that cannot be opened is fatal:
    // "TXML.Create(" + path + ") -> FILE NOT FOUND!".
    static std::unique_ptr<TXML> Create(std::string_view path);
    // Scans the text from the 1-based start position and builds one element with its descendants.
    // Malformed input never fails; nesting of any depth is handled without recursion.
    static std::unique_ptr<TXML> Parse(std::string_view text, int32_t start);

    TXML() = default;
    ~TXML();
    TXML(const TXML&) = delete;
    TXML& operator=(const TXML&) = delete;

    int32_t ChildCount() const { return static_cast<int32_t>(Children.size()); }
    // The child at a 0-based index; nullptr outside the list.
    TXML* Child(int32_t index) const;
    TXML* FindChild(std::string_view tag) const;
    bool HasChild(std::string_view tag) const { return FindChild(tag) != nullptr; }
    // The first child with the tag whose attribute of that name equals the value (exact) or contains it.
    TXML* FindChildByParam(std::string_view tag, std::string_view name, bool exact,
                           std::string_view value) const;
    bool HasParam(std::string_view name) const;

    std::vector<std::unique_ptr<TXML>> Children;
    std::string Tag;
    // Every piece of text between the start tag, the child elements and the end tag, each trimmed, joined.
    std::string Text;
    // Characters the element took, from where its scan began to its closing ">" (to the end of the text
    // for an element that does not close).
    int32_t Consumed = 0;
    // Absent when the start tag has no attribute part.
    std::unique_ptr<TXMLParams> Attributes;
};
