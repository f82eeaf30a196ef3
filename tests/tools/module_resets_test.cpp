// Each library has one reset that calls the resets of all its modules (engine/engine_reset.h and the
// like), and the shared reset before each test (tests/support/module_resets.cpp) calls the libraries'
// resets, and those of the programs' sources that a test program compiles beside its libraries. A module
// reset missing from its library's reset, a renamed one, or a variable of a module that no reset sets back
// would let one test see what another left, and the shuffled runs would prove less than they seem to.
// These checks read the sources, the libraries' CMakeLists.txt, the tests' (tests/CMakeLists.txt, for
// the sources the test programs compile) and the tools' (the libraries of tools/ that tests link, each
// from its add_library call, with its target_link_libraries and the reset its velmora_reset names; the
// tools' programs are not read): every reset a library's headers declare is called by that
// library's reset (or by what it calls), every listed library reset is declared and defined in its
// library, every variable a header declares is declared there alone and defined in the header's library,
// and every mutable variable at a source's file scope, and every static variable inside a function, is set
// back by its library's reset (or by what it calls), unless it is among the few process-wide values named
// below with the reason.
//
// What a reset reaches: a call is followed to the routines of that name in the reset's library and in the
// libraries it links (cmake), qualified calls to that class or namespace, member calls to member
// functions, unqualified calls in a member to its class first. What sets a variable back: an assignment
// (to it, an element or a member of it), a clearing member call (clear, reset, store, fill, assign, swap,
// seed, join, Fill, Init, Release, Clear..., Reset...), std::swap, std::exchange, std::fill, memset,
// building it again in place, or passing it to a parameter (a reference or pointer) that the called
// function sets back; a reference or a range-for's element bound to it, a table of its address, and for a
// static inside a function, the function that returns it ("Jobs().clear()"), count as it.
#include "tests/support/module_resets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> SourceFolders = {"platform", "engine", "render", "gui", "game", "launcher"};

// File-scope state that no reset sets back, and why. A name ending in '*' stands for every variable of the
// file that begins so; a static variable inside a function is named "Function::variable".
struct TKeptState {
    const char* File;
    const char* Name;
    const char* Reason;
};
const TKeptState KeptState[] = {
    {"platform/vcl/vcl_form.cpp", "application", "the one Qt application of the process"},
    {"platform/vcl/vcl_form.cpp", "applicationArgc", "the one Qt application of the process"},
    {"platform/vcl/vcl_form.cpp", "applicationName", "the one Qt application of the process"},
    {"platform/vcl/vcl_form.cpp", "applicationArgv", "the one Qt application of the process"},
    {"platform/d3d9/device_thread.cpp", "faultProc", "installed again before each test (test_procedures)"},
    {"platform/d3d9/device_thread.cpp", "refusedCalls",
     "a count for the whole process, read as a difference"},
    {"platform/d3d9/gl_direct3d.cpp", "Limits", "the OpenGL driver's limits, read once"},
    {"platform/win32/message_box.cpp", "currentProc", "installed again before each test (test_procedures)"},
    {"platform/win32/message_box.cpp", "boxProcessEnvironment",
     "set only while a box's locale lives on its thread, which puts the one before back"},
    {"game/shell/game_main.cpp", "NvOptimusEnablement", "read by the graphics driver, never written"},
    {"game/shell/game_main.cpp", "AmdPowerXpressRequestHighPerformance", "read by the graphics driver"},
    {"game/shell/game_start.cpp", "Color*", "the fixed colours, InitColors always writes the same values"},
    {"game/shell/input_record.cpp", "ScreenWidth",
     "the window's size, set by the start before anything reads it"},
    {"game/shell/input_record.cpp", "ScreenHeight",
     "the window's size, set by the start before anything reads it"},
    {"game/shell/scene_2d.cpp", "SourceSize",
     "a pixel constant the 2D scene holds by address, set when built"},
    {"game/shell/scene_2d.cpp", "BlurRadius",
     "a pixel constant the 2D scene holds by address, never written"},
    {"game/party/item_slot.cpp", "ItemSlotSize", "never written"},
    {"game/party/item_slot.cpp", "SmallItemSlotSize", "never written"},
    {"game/party/army_panel.cpp", "panels", "the live panels: each enters when made and leaves when freed"},
    {"game/party/pers_info_panel.cpp", "signPanels",
     "the live panels: each enters when made and leaves when freed"},
    {"game/party/inventory_list.cpp", "listTags",
     "the live lists by tag: each slot is emptied when its list goes"},
    {"platform/d3d9/recording_device.cpp", "InstalledSession",
     "the recording session owns the devices a suite's renderer may keep; the factory is reset"},
    {"platform/win32/window.cpp", "desktopWindow", "the desktop's stand-in window, which nothing changes"},
    {"engine/system.cpp", "ClockLock", "the clock's lock (a recursive mutex), which holds no state"},
    {"game/mapview/map_grid.cpp", "BuildMapGrid::counts", "scratch counts that each build makes afresh"},
    {"game/mapview/map_view_seams.cpp", "EmptyFootprintPicture::picture",
     "the empty picture, which holds nothing"},
    {"game/shell/game_main.cpp", "HandOffToLauncher::releaseMutex",
     "the launcher's release mutex, held open for the rest of the process"},
    {"platform/win32/kernel_object.cpp", "Registry::live",
     "the live kernel objects: each enters when made and leaves when freed"},
    {"render/render_device.cpp", "LiveRenderers::live",
     "the live renderers: each enters when made and leaves when freed"},
    {"render/main_thread_jobs.cpp", "WaitingThreads::threads",
     "the threads waiting for their jobs: each enters when it queues one and leaves when it has run"},
    {"render/render_pass_skip.cpp", "NextContentSerial::serial",
     "the serials stay unique for the whole process, so that no content takes an older one's number"},
    {"render/scene_mesh_animation.cpp", "PoseSkeleton::posed",
     "scratch space, filled in full before each use"},
    {"render/scene_mesh_animation.cpp", "Calc_BlendedAnimation::poseA",
     "scratch space, filled in full before each use"},
    {"render/scene_mesh_animation.cpp", "Calc_Animation::before",
     "scratch space, filled in full before each use"},
    {"render/scene_mesh_animation.cpp", "Calc_BlendedAnimation::before",
     "scratch space, filled in full before each use"},
    {"tools/worlds/fake_campaign_services.cpp", "campaign",
     "the live fake's address: its constructor sets it and its destructor puts the one before back"},
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The code without comments, preprocessor lines and the contents of string and character literals.
std::string StripCode(const std::string& src) {
    std::string out;
    out.reserve(src.size());
    size_t i = 0;
    const size_t n = src.size();
    while (i < n) {
        const char c = src[i];
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (src.compare(i, 2, "/*") == 0) {
            const size_t end = src.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            out += ' ';
            continue;
        }
        if (c == 'R' && src.compare(i, 2, "R\"") == 0 &&
            (i == 0 || !IsIdentChar(src[i - 1]) || src[i - 1] == 'u' || src[i - 1] == '8' ||
             src[i - 1] == 'L' || src[i - 1] == 'U')) {
            const size_t open = src.find('(', i + 2);
            if (open != std::string::npos) {
                const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
                const size_t end = src.find(close, open);
                out += "\"\"";
                i = end == std::string::npos ? n : end + close.size();
                continue;
            }
        }
        // A quote after a digit separates digits (1'000).
        if (c == '"' ||
            (c == '\'' && (i == 0 || std::isdigit(static_cast<unsigned char>(src[i - 1])) == 0))) {
            size_t j = i + 1;
            while (j < n && src[j] != c) {
                if (src[j] == '\\')
                    ++j;
                ++j;
            }
            out += c;
            out += c;
            i = j + 1;
            continue;
        }
        if (c == '#' && (i == 0 || src[i - 1] == '\n')) {
            size_t j = i;
            while (true) {
                j = src.find('\n', j);
                if (j == std::string::npos || src[j - 1] != '\\')
                    break;
                ++j;
            }
            i = j == std::string::npos ? n : j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The text with every parenthesised part emptied: "f(a, (b))" -> "f()".
std::string Flatten(const std::string& text) {
    std::string out;
    int32_t depth = 0;
    for (char c : text) {
        if (c == '(') {
            if (depth++ == 0)
                out += c;
        } else if (c == ')') {
            if (--depth == 0)
                out += c;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

// An assignment's '=' (not part of ==, <=, >=, != or an operator's name).
bool HasAssignment(const std::string& flat) {
    if (flat.find("operator") != std::string::npos)
        return false;
    for (size_t i = 0; i < flat.size(); ++i) {
        if (flat[i] != '=')
            continue;
        const char before = i > 0 ? flat[i - 1] : ' ';
        const char after = i + 1 < flat.size() ? flat[i + 1] : ' ';
        if (before != '=' && before != '<' && before != '>' && before != '!' && after != '=')
            return true;
    }
    return false;
}

size_t MatchingBrace(const std::string& s, size_t open) {
    int32_t depth = 0;
    for (size_t j = open; j < s.size(); ++j) {
        if (s[j] == '{')
            ++depth;
        else if (s[j] == '}' && --depth == 0)
            return j;
    }
    return s.size() - 1;
}

const std::regex TypeHead(R"(^(template\s*<[\s\S]*>\s*)?(struct|class|union|enum)\b)");
const std::regex NamespaceHead(R"(^((inline\s+)?namespace\b|extern\s*""))");
const std::regex NotAVariable(
    R"(^(using|typedef|static_assert|template|friend|extern|struct|class|enum|union|namespace)\b)");
// A function's head with its parameters emptied: "void A::B() const", "A::A() : x(), y", "auto F() -> T".
const std::regex FunctionHead(
    R"((^|[^\w:~])((?:[A-Za-z_]\w*\s*::\s*)*)(~?[A-Za-z_]\w*)\s*\(\)\s*(?:const|override|noexcept|final|mutable|&|\s)*(?:->.*|:[^:].*)?$)");

const std::set<std::string> Keywords = {
    "if",         "for",          "while",         "switch",   "return",   "catch",       "sizeof",
    "alignof",    "decltype",     "static_assert", "noexcept", "requires", "co_await",    "co_return",
    "typeid",     "alignas",      "new",           "delete",   "throw",    "static_cast", "do",
    "else",       "case",         "default",       "const",    "auto",     "template",    "reinterpret_cast",
    "const_cast", "dynamic_cast", "operator",
};

// The declarators of a statement, split at the commas outside brackets.
std::vector<std::string> Declarators(const std::string& statement) {
    std::vector<std::string> parts;
    std::string part;
    int32_t depth = 0;
    for (char c : statement) {
        if (c == '(' || c == '{' || c == '[' || c == '<')
            ++depth;
        else if (c == ')' || c == '}' || c == ']' || c == '>')
            --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// The name a declarator declares: "T (*Name)() = f", "T Name[4] = {}", "T Name{...}", "T Name(...)",
// "T Name".
std::string DeclaredName(const std::string& declarator) {
    const size_t pointer = declarator.find("(*");
    std::string head = declarator;
    if (pointer != std::string::npos) {
        head = declarator.substr(pointer + 2);
        head = head.substr(0, head.find(')'));
    } else {
        int32_t angles = 0;
        size_t end = 0;
        for (; end < head.size(); ++end) {
            const char c = head[end];
            angles += c == '<' ? 1 : c == '>' ? -1 : 0;
            if (angles == 0 && (c == '=' || c == '{' || c == '[' || c == '('))
                break;
        }
        head = head.substr(0, end);
    }
    head = Trim(head);
    size_t end = head.size();
    size_t begin = end;
    while (begin > 0 && IsIdentChar(head[begin - 1]))
        --begin;
    return head.substr(begin, end - begin);
}

bool IsConstant(const std::string& statement) {
    const std::string declaration = statement.substr(0, std::min(statement.find('='), statement.find('{')));
    static const std::regex constexprWord(R"(\b(constexpr|consteval)\b)");
    if (std::regex_search(declaration, constexprWord))
        return true;
    static const std::regex constPointer(R"(\*\s*const\s+\w+\s*(\[[^\]]*\])*\s*$)");
    if (std::regex_search(declaration, constPointer))
        return true;
    static const std::regex constFirst(R"(^((static|inline|thread_local)\s+)*const\b)");
    // A const object whose type merely holds pointers (const std::array<const char*, N>) is constant too.
    std::string outside;
    int32_t depth = 0;
    for (char c : declaration) {
        depth += c == '<' ? 1 : c == '>' ? -1 : 0;
        if (depth == 0 && c != '>')
            outside += c;
    }
    return std::regex_search(declaration, constFirst) && outside.find('*') == std::string::npos;
}

bool IsSynchronisation(const std::string& statement) {
    static const std::regex lock(
        R"(\bstd::(mutex|recursive_mutex|shared_mutex|once_flag|condition_variable)\b)");
    return std::regex_search(statement, lock);
}

// ---- The libraries, as their CMakeLists.txt make them (velmora_library in cmake/Velmora.cmake), and the
// sources of programs and tools that test programs compile beside them (tests/CMakeLists.txt).

// A library: its reset (empty if none), its folders (paths from the project's root, ending in '/'), the
// subfolders left to libraries of their own, the libraries it links directly and, with itself, all it
// reaches through them; whether it is kept out of the libraries every test program links (LOCAL). The
// sources that one call of tests/CMakeLists.txt adds to a test program (velmora_test_sources with the
// reset of their state, or target_sources) are read as a library of their own: its files (paths from the
// project's root, each with the header of its name), named after the first, and the test program's setup
// target that compiles them.
struct TLibrary {
    std::string Name;
    std::string Reset;
    std::vector<std::string> Folders;
    std::vector<std::string> Excluded;
    std::vector<std::string> Links;
    std::set<std::string> Reach;
    bool Local = false;
    std::vector<std::string> Files;
    std::string TestTarget;
    // What a tools library's add_library names that is no source the check reads (a variable, a generator
    // expression, another kind of file), or an empty word where it names no source at all.
    std::vector<std::string> Unread;
};

bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), std::string::npos, ending) == 0;
}

// The path without its extension: a source and its header share it.
std::string Stem(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || path.find('/', dot) != std::string::npos ? path : path.substr(0, dot);
}

// The library a file of the project (its path from the project's root) belongs to, or null.
const TLibrary* LibraryOfFile(const std::vector<TLibrary>& libraries, const std::string& file) {
    for (const TLibrary& library : libraries)
        for (const std::string& source : library.Files)
            if (Stem(source) == Stem(file))
                return &library;
    const TLibrary* best = nullptr;
    size_t bestLength = 0;
    for (const TLibrary& library : libraries)
        for (const std::string& folder : library.Folders) {
            if (file.rfind(folder, 0) != 0 || folder.size() < bestLength)
                continue;
            bool excluded = false;
            for (const std::string& sub : library.Excluded)
                excluded = excluded || file.rfind(sub, 0) == 0;
            if (!excluded) {
                best = &library;
                bestLength = folder.size();
            }
        }
    return best;
}

// The calls "name(...)" of a CMakeLists.txt's code (comments left out), each as its words.
std::vector<std::vector<std::string>> CMakeCalls(const std::string& code, const std::string& name) {
    std::vector<std::vector<std::string>> calls;
    const std::string head = name + "(";
    for (size_t at = code.find(head); at != std::string::npos; at = code.find(head, at + 1)) {
        if (at > 0 && IsIdentChar(code[at - 1]))
            continue;
        const size_t open = at + head.size();
        std::istringstream text(code.substr(open, code.find(')', open) - open));
        std::vector<std::string> words;
        for (std::string word; text >> word;)
            words.push_back(word);
        calls.push_back(words);
    }
    return calls;
}

// The libraries the CMakeLists.txt texts (by path from the project's root) make, with what each reaches.
std::vector<TLibrary> ReadLibraries(const std::map<std::string, std::string>& cmakeFiles) {
    std::vector<TLibrary> libraries;
    std::map<std::string, std::string> codes;
    for (const auto& [path, text] : cmakeFiles) {
        std::string& code = codes[path];
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '#')
                i = std::min(text.find('\n', i), text.size() - 1);
            code += text[i];
        }
        const std::string folder = fs::path(path).parent_path().generic_string() + "/";
        for (const std::vector<std::string>& words : CMakeCalls(code, "velmora_library")) {
            TLibrary library;
            library.Name = words.empty() ? std::string() : words.front();
            std::string mode;
            std::vector<std::string> subfolders;
            for (size_t w = 1; w < words.size(); ++w) {
                const std::string& word = words[w];
                if (word == "LOCAL") {
                    library.Local = true;
                    continue;
                }
                if (word == "RESET" || word == "DEPS" || word == "EXCLUDE" || word == "FOLDERS") {
                    mode = word;
                    continue;
                }
                if (mode == "RESET")
                    library.Reset = word;
                else if (mode == "DEPS")
                    library.Links.push_back(word);
                else if (mode == "EXCLUDE")
                    library.Excluded.push_back(folder + word + "/");
                else if (mode == "FOLDERS")
                    subfolders.push_back(folder + word + "/");
            }
            library.Folders = subfolders.empty() ? std::vector<std::string>{folder} : subfolders;
            libraries.push_back(library);
        }
        // The tools' libraries that the tests and benchmarks link (worlds built in code, the writers):
        // each of the sources its add_library names, its links, and the reset velmora_reset names.
        if (path.rfind("tools/", 0) != 0)
            continue;
        // A library of no sources of its own (an interface, an imported library, an alias) has none to read.
        static const std::set<std::string> kinds = {"STATIC", "SHARED", "MODULE", "OBJECT",
                                                    "EXCLUDE_FROM_ALL"};
        for (const std::vector<std::string>& words : CMakeCalls(code, "add_library")) {
            if (words.size() > 1 &&
                (words[1] == "INTERFACE" || words[1] == "IMPORTED" || words[1] == "ALIAS"))
                continue;
            TLibrary library;
            library.Name = words.empty() ? std::string() : words.front();
            for (size_t w = 1; w < words.size(); ++w) {
                if (kinds.count(words[w]) != 0)
                    continue;
                if ((EndsWith(words[w], ".cpp") || EndsWith(words[w], ".h")) &&
                    words[w].find('$') == std::string::npos)
                    library.Files.push_back(folder + words[w]);
                else
                    library.Unread.push_back(words[w]);
            }
            if (library.Files.empty() && library.Unread.empty())
                library.Unread.push_back(std::string());
            for (const std::vector<std::string>& links : CMakeCalls(code, "target_link_libraries"))
                if (!links.empty() && links.front() == library.Name)
                    for (size_t w = 1; w < links.size(); ++w)
                        if (links[w] != "PUBLIC" && links[w] != "PRIVATE" && links[w] != "INTERFACE")
                            library.Links.push_back(links[w]);
            for (const std::vector<std::string>& reset : CMakeCalls(code, "velmora_reset"))
                if (reset.size() == 2 && reset.front() == library.Name)
                    library.Reset = reset.back();
            libraries.push_back(library);
        }
    }
    // The sources of the project that a test program compiles and no library holds.
    const std::string root = "${PROJECT_SOURCE_DIR}/";
    std::vector<TLibrary> compiled;
    for (const auto& [path, code] : codes)
        for (const char* call : {"velmora_test_sources", "target_sources"})
            for (const std::vector<std::string>& words : CMakeCalls(code, call)) {
                TLibrary sources;
                sources.TestTarget = words.empty() ? std::string() : words.front();
                std::string mode;
                for (size_t w = 1; w < words.size(); ++w) {
                    const std::string& word = words[w];
                    if (word == "RESET" || word == "SOURCES") {
                        mode = word;
                    } else if (mode == "RESET") {
                        sources.Reset = word;
                    } else if (word.rfind(root, 0) == 0) {
                        const std::string file = word.substr(root.size());
                        if (LibraryOfFile(libraries, file) == nullptr && file.rfind("tests/", 0) != 0)
                            sources.Files.push_back(file);
                    }
                }
                if (sources.Files.empty())
                    continue;
                sources.Name = sources.Files.front();
                compiled.push_back(sources);
            }
    libraries.insert(libraries.end(), compiled.begin(), compiled.end());
    std::map<std::string, const TLibrary*> byName;
    for (const TLibrary& library : libraries)
        byName[library.Name] = &library;
    for (TLibrary& library : libraries) {
        std::vector<std::string> pending = {library.Name};
        while (!pending.empty()) {
            const std::string name = pending.back();
            pending.pop_back();
            const auto found = byName.find(name);
            if (found == byName.end() || !library.Reach.insert(name).second)
                continue;
            pending.insert(pending.end(), found->second->Links.begin(), found->second->Links.end());
        }
    }
    return libraries;
}

// What the check cannot read of the libraries' sources, a line each naming the library and the source: what
// a tools library's add_library names that is no source file, and every source named that cannot be read.
// A library left unread would keep its state out of every check below without a word.
std::vector<std::string> UnreadSources(const std::vector<TLibrary>& libraries,
                                       const std::function<bool(const std::string&)>& readable) {
    std::vector<std::string> lines;
    for (const TLibrary& library : libraries) {
        for (const std::string& word : library.Unread)
            lines.push_back(library.Name + ": " +
                            (word.empty() ? "its add_library names no source file"
                                          : word + " is no source file the check reads"));
        for (const std::string& file : library.Files)
            if (!readable(file))
                lines.push_back(library.Name + ": " + file + " cannot be read");
    }
    return lines;
}

// ---- The sources: functions, variables and what the functions call and set.

struct TFunction {
    std::string File;
    std::string Namespace; // the namespaces it is in, "a::b"
    std::string Qualifier; // "X" of a head "X::Name", a class or a namespace
    std::string Class;     // the class it is a member of, or empty
    std::string Name;
    std::string Body;
    // Per parameter: its name when the function can set the caller's variable through it (a reference
    // or pointer to non-const), else empty.
    std::vector<std::string> OutParameters;
};

struct TVariable {
    std::string File;
    std::string Name; // a static inside a function: "Function::name"
    std::string Bare;
    int32_t Function = -1; // the function a static belongs to
    bool Internal = false; // in an anonymous namespace or static: only its own source can set it
};

// What a source defines at file scope: the text of every variable statement by name (a table of pointers
// names the variables it points at) and its mutable variables.
struct TSourceScope {
    std::map<std::string, std::string> Statements;
    std::vector<std::string> MutableVariables;
    std::set<std::string> Functions;
};

enum class TCallForm { Plain, Member, Qualified, Global, Reference };

struct TCall {
    TCallForm Form;
    std::string Qualifier;
    std::string Name;
    std::vector<std::string> Arguments; // per argument, the variable it is ("v", "&v"), or empty
};

struct TProject {
    std::vector<TLibrary> Libraries;
    std::vector<TFunction> Functions;
    std::map<std::string, std::vector<int32_t>> FunctionsByName;
    std::vector<TVariable> Variables;
    std::map<std::string, TSourceScope> Sources; // by path from the project's root
    std::set<std::string> Classes;
    std::map<std::string, const TLibrary*> FileLibraries;

    // The library a file of the project (its path from the project's root) belongs to, or null.
    const TLibrary* LibraryOf(const std::string& file) const { return LibraryOfFile(Libraries, file); }
    const TLibrary* LibraryNamed(const std::string& name) const {
        for (const TLibrary& library : Libraries)
            if (library.Name == name)
                return &library;
        return nullptr;
    }
};

struct TReadContext {
    std::string File;
    std::string Namespace;
    std::string Class;
    bool Anonymous = false;
    bool Header = false;
};

// The name a type's head declares ("template <class T> struct X final : Y" -> "X"), or empty.
std::string TypeName(const std::string& head) {
    static const std::regex name(
        R"(\b(struct|class|union|enum)\s+(class\s+|struct\s+)?(\[\[[^\]]*\]\]\s*|alignas\s*\([^)]*\)\s*)*([A-Za-z_]\w*))");
    std::string rest = head;
    if (rest.rfind("template", 0) == 0) {
        int32_t depth = 0;
        size_t i = rest.find('<');
        for (; i < rest.size(); ++i) {
            depth += rest[i] == '<' ? 1 : rest[i] == '>' ? -1 : 0;
            if (depth == 0)
                break;
        }
        rest = i < rest.size() ? rest.substr(i + 1) : std::string();
    }
    std::smatch m;
    if (!std::regex_search(rest, m, name) || m[4] == "final")
        return {};
    return m[4];
}

void EndStatement(const std::string& text, const TReadContext& context, TProject& project,
                  TSourceScope& scope) {
    static const std::regex attribute(R"(__attribute__\s*\(\([^;]*?\)\)\s)");
    const std::string statement = Trim(std::regex_replace(text, attribute, " "));
    if (statement.empty() || std::regex_search(statement, NotAVariable))
        return;
    static const std::regex defaulted(R"(=\s*(default|delete)\s*$)");
    if (std::regex_search(statement, defaulted))
        return;
    const std::string flat = Flatten(statement);
    // A declaration of a function (or a variable built with parentheses, which the sources do not use).
    if (flat.find('(') != std::string::npos && !HasAssignment(flat) && flat.find("(*") == std::string::npos &&
        statement.find('{') == std::string::npos)
        return;
    const bool constant = IsConstant(statement) || IsSynchronisation(statement);
    static const std::regex staticWord(R"(^((inline|thread_local)\s+)*static\b)");
    const bool internal = context.Anonymous || std::regex_search(statement, staticWord);
    for (const std::string& declarator : Declarators(statement)) {
        const std::string name = DeclaredName(declarator);
        if (name.empty())
            continue;
        scope.Statements[name] = statement;
        if (!constant && !context.Header) {
            scope.MutableVariables.push_back(name);
            project.Variables.push_back({context.File, name, name, -1, internal});
        }
    }
}

// The static variables inside a function's body that are not constant.
void AddStaticLocals(int32_t function, TProject& project) {
    static const std::regex local(R"((^|[;{}])\s*((static|thread_local)\b[^;]*);)");
    const TFunction& f = project.Functions[static_cast<size_t>(function)];
    const std::string body = f.Body.substr(1); // past the body's brace
    for (auto it = std::sregex_iterator(body.begin(), body.end(), local); it != std::sregex_iterator();
         ++it) {
        const std::string statement = Trim((*it)[2]);
        if (IsConstant(statement) || IsSynchronisation(statement))
            continue;
        const std::string name = DeclaredName(Declarators(statement).front());
        if (!name.empty())
            project.Variables.push_back({f.File, f.Name + "::" + name, name, function, true});
    }
}

// Whether the brace at open (closing at close) belongs to a constructor's initializer list ("x{1}, y(2) {").
bool IsInitializerBrace(const std::string& flat, const std::string& s, size_t close) {
    static const std::regex initializers(R"(\)\s*(noexcept\s*)?:[^:])");
    if (!std::regex_search(flat, initializers))
        return false;
    const size_t next = s.find_first_not_of(" \t\r\n", close + 1);
    return next != std::string::npos && (s[next] == ',' || s[next] == '{');
}

// The parameters of the function name whose head this is (see TFunction::OutParameters).
std::vector<std::string> OutParameters(const std::string& head, const std::string& name) {
    std::vector<std::string> out;
    const std::regex opening("\\b" + name + "\\s*\\(");
    std::smatch at;
    if (name == "operator" || !std::regex_search(head, at, opening))
        return out;
    const size_t open = static_cast<size_t>(at.position(0) + at.length(0) - 1);
    int32_t depth = 0;
    size_t close = open;
    for (; close < head.size(); ++close) {
        depth += head[close] == '(' ? 1 : head[close] == ')' ? -1 : 0;
        if (depth == 0)
            break;
    }
    const std::string parameters = Trim(head.substr(open + 1, close - open - 1));
    if (parameters.empty() || parameters == "void")
        return out;
    static const std::regex constFirst(R"(^const\b)");
    for (const std::string& parameter : Declarators(parameters)) {
        const std::string type = parameter.substr(0, parameter.find('='));
        const bool through = type.find('&') != std::string::npos || type.find('*') != std::string::npos;
        out.push_back(through && !std::regex_search(Trim(type), constFirst) ? DeclaredName(parameter)
                                                                            : std::string());
    }
    return out;
}

void ReadRange(const std::string& s, size_t begin, size_t end, const TReadContext& context, TProject& project,
               TSourceScope& scope) {
    std::string statement;
    for (size_t i = begin; i < end; ++i) {
        const char c = s[i];
        if (c == '{') {
            const std::string head = Trim(statement);
            const size_t close = std::min(MatchingBrace(s, i), end);
            if (context.Class.empty() && std::regex_search(head, NamespaceHead)) {
                TReadContext inner = context;
                static const std::regex named(R"(namespace\s+([\w:]+))");
                std::smatch name;
                if (std::regex_search(head, name, named))
                    inner.Namespace += (inner.Namespace.empty() ? "" : "::") + name[1].str();
                else if (head.rfind("extern", 0) != 0)
                    inner.Anonymous = true;
                ReadRange(s, i + 1, close, inner, project, scope);
                statement.clear();
                i = close;
                continue;
            }
            if (std::regex_search(head, TypeHead)) {
                TReadContext inner = context;
                inner.Class = TypeName(head);
                if (!inner.Class.empty())
                    project.Classes.insert(inner.Class);
                else
                    inner.Class = "?";
                ReadRange(s, i + 1, close, inner, project, scope);
                statement += " {} ";
                i = close;
                continue;
            }
            const std::string flat = Flatten(head);
            std::smatch function;
            if (!HasAssignment(flat) && flat.find('(') != std::string::npos) {
                if (IsInitializerBrace(flat, s, close)) {
                    statement += s.substr(i, close - i + 1);
                    i = close;
                    continue;
                }
                std::string qualifier, name = "operator";
                if (flat.find("operator") == std::string::npos) {
                    if (!std::regex_search(flat, function, FunctionHead) ||
                        Keywords.count(function[3]) != 0) {
                        statement.clear();
                        i = close;
                        continue;
                    }
                    qualifier = function[2];
                    qualifier.erase(
                        std::remove_if(qualifier.begin(), qualifier.end(),
                                       [](char q) { return std::isspace(static_cast<unsigned char>(q)); }),
                        qualifier.end());
                    if (qualifier.size() >= 2)
                        qualifier.resize(qualifier.size() - 2);
                    name = function[3];
                }
                TFunction f{context.File,
                            context.Namespace,
                            qualifier,
                            context.Class == "?" ? std::string() : context.Class,
                            name,
                            s.substr(i, close - i + 1),
                            OutParameters(head, name)};
                project.Functions.push_back(f);
                scope.Functions.insert(name);
                AddStaticLocals(static_cast<int32_t>(project.Functions.size() - 1), project);
                statement.clear();
                i = close;
                continue;
            }
            statement += s.substr(i, close - i + 1); // an initializer, or a member's
            i = close;
            continue;
        }
        if (c == '}') {
            statement.clear();
            continue;
        }
        if (c == ';') {
            if (context.Class.empty())
                EndStatement(statement, context, project, scope);
            statement.clear();
            continue;
        }
        if (c == ':' && !context.Class.empty() && (i + 1 >= end || s[i + 1] != ':') && i > 0 &&
            s[i - 1] != ':') {
            const std::string label = Trim(statement);
            if (label == "public" || label == "private" || label == "protected") {
                statement.clear();
                continue;
            }
        }
        statement += c;
    }
}

// Sets each function's class: the qualifier of "X::Name" when X is a class, else the class it is defined in.
void ResolveClasses(TProject& project) {
    for (TFunction& f : project.Functions) {
        if (f.Qualifier.empty())
            continue;
        const size_t colon = f.Qualifier.rfind("::");
        const std::string last = colon == std::string::npos ? f.Qualifier : f.Qualifier.substr(colon + 2);
        if (project.Classes.count(last) != 0)
            f.Class = last;
        else
            f.Namespace += (f.Namespace.empty() ? "" : "::") + f.Qualifier;
    }
    for (size_t i = 0; i < project.Functions.size(); ++i)
        project.FunctionsByName[project.Functions[i].Name].push_back(static_cast<int32_t>(i));
}

// The project made of these libraries and of these sources and headers (text by path from the root).
TProject ReadProject(std::vector<TLibrary> libraries, const std::map<std::string, std::string>& files) {
    TProject project;
    project.Libraries = std::move(libraries);
    for (const auto& [file, text] : files) {
        TReadContext context;
        context.File = file;
        context.Header = fs::path(file).extension() == ".h";
        TSourceScope& scope = project.Sources[file];
        const std::string code = StripCode(text);
        ReadRange(code, 0, code.size(), context, project, scope);
        if (context.Header)
            project.Sources.erase(file);
    }
    ResolveClasses(project);
    for (const auto& [file, text] : files)
        project.FileLibraries[file] = project.LibraryOf(file);
    return project;
}

// ---- Tokens, calls and writes of a function's body.

struct TToken {
    std::string Text;
    bool Identifier;
};

std::vector<TToken> Tokens(const std::string& code) {
    static const char* const Operators[] = {
        "<<=", ">>=", "::", "->", "==", "!=", "<=", ">=", "+=", "-=", "*=",
        "/=",  "%=",  "&=", "|=", "^=", "&&", "||", "++", "--", "<<"};
    std::vector<TToken> tokens;
    for (size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
        } else if (IsIdentChar(c)) {
            size_t j = i;
            while (j < code.size() &&
                   (IsIdentChar(code[j]) || (std::isdigit(static_cast<unsigned char>(c)) != 0 &&
                                             (code[j] == '.' || code[j] == '\''))))
                ++j;
            tokens.push_back({code.substr(i, j - i), std::isdigit(static_cast<unsigned char>(c)) == 0});
            i = j;
        } else {
            std::string op(1, c);
            for (const char* o : Operators)
                if (code.compare(i, std::strlen(o), o) == 0) {
                    op = o;
                    break;
                }
            tokens.push_back({op, false});
            i += op.size();
        }
    }
    return tokens;
}

// The token after the brackets that open at tokens[open] ("(", "[", "{" or "<"), or tokens.size().
size_t PastBrackets(const std::vector<TToken>& tokens, size_t open) {
    const std::string o = tokens[open].Text;
    const std::string c = o == "(" ? ")" : o == "[" ? "]" : o == "{" ? "}" : ">";
    int32_t depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        const std::string& t = tokens[i].Text;
        if (t == o)
            ++depth;
        else if (t == c)
            --depth;
        else if (o == "<" && (t == ";" || t == "{" || t == "}" || t == "&&" || t == "||"))
            return tokens.size();
        if (depth == 0)
            return i + 1;
    }
    return tokens.size();
}

// The arguments of the call whose "(" is at open: their token ranges.
std::vector<std::pair<size_t, size_t>> Arguments(const std::vector<TToken>& tokens, size_t open) {
    std::vector<std::pair<size_t, size_t>> arguments;
    const size_t close = PastBrackets(tokens, open) - 1;
    int32_t depth = 0;
    size_t start = open + 1;
    for (size_t i = open + 1; i < close && i < tokens.size(); ++i) {
        const std::string& t = tokens[i].Text;
        depth += (t == "(" || t == "[" || t == "{") ? 1 : (t == ")" || t == "]" || t == "}") ? -1 : 0;
        if (t == "," && depth == 0) {
            arguments.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (start < close)
        arguments.emplace_back(start, close);
    return arguments;
}

std::vector<TCall> Calls(const std::string& body) {
    const std::vector<TToken> tokens = Tokens(body);
    std::vector<TCall> calls;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].Identifier || Keywords.count(tokens[i].Text) != 0)
            continue;
        size_t next = i + 1;
        if (next < tokens.size() && tokens[next].Text == "<")
            next = PastBrackets(tokens, next);
        const std::string before = i > 0 ? tokens[i - 1].Text : "";
        const std::string after = next < tokens.size() ? tokens[next].Text : "";
        if (after != "(") {
            // A function named as a value: "Apply(ResetX)", "proc = &ResetX;".
            const std::string following = i + 1 < tokens.size() ? tokens[i + 1].Text : "";
            if ((before == "(" || before == "," || before == "=" || before == "&" || before == "{") &&
                (following == ")" || following == "," || following == ";" || following == "}"))
                calls.push_back({TCallForm::Reference, {}, tokens[i].Text, {}});
            continue;
        }
        if (before == "." || before == "->")
            calls.push_back({TCallForm::Member, {}, tokens[i].Text, {}});
        else if (before == "::" && i >= 2 && tokens[i - 2].Identifier)
            calls.push_back({TCallForm::Qualified, tokens[i - 2].Text, tokens[i].Text, {}});
        else if (before == "::")
            calls.push_back({TCallForm::Global, {}, tokens[i].Text, {}});
        else
            calls.push_back({TCallForm::Plain, {}, tokens[i].Text, {}});
        for (const auto& [first, last] : Arguments(tokens, next)) {
            size_t a = first < last && tokens[first].Text == "&" ? first + 1 : first;
            while (a + 2 < last && tokens[a].Identifier && tokens[a + 1].Text == "::")
                a += 2;
            calls.back().Arguments.push_back(a + 1 == last && tokens[a].Identifier ? tokens[a].Text
                                                                                   : std::string());
        }
    }
    return calls;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// A member call that sets its object back.
bool IsClearingMember(const std::string& name) {
    static const std::set<std::string> clearing = {"clear", "reset", "store", "fill", "assign", "swap",
                                                   "seed",  "join",  "Fill",  "Init", "Release"};
    return clearing.count(name) != 0 || StartsWith(name, "Clear") || StartsWith(name, "Reset");
}

// The first name of an argument that is a variable: "&x", "x", "std::begin(x)", "x.begin()", "x[0]".
std::string ArgumentVariable(const std::vector<TToken>& tokens, size_t begin, size_t end) {
    static const std::set<std::string> skipped = {"std", "begin", "end", "data", "ranges", "sizeof", "size"};
    for (size_t i = begin; i < end; ++i)
        if (tokens[i].Identifier && skipped.count(tokens[i].Text) == 0)
            return i + 2 < end && tokens[i + 1].Text == "(" && tokens[i + 2].Text == ")"
                       ? tokens[i].Text + "()"
                       : tokens[i].Text;
    return {};
}

// What a body sets back (see the top of this file), with the names that stand for others there.
struct TWrites {
    std::set<std::string> Written;
    std::map<std::string, std::set<std::string>> Aliases; // name -> the variables it stands for
};

// What an alias sets, it sets for the variables it stands for.
std::set<std::string> Resolved(const TWrites& writes) {
    std::set<std::string> written = writes.Written;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [alias, targets] : writes.Aliases)
            if (written.count(alias) != 0)
                for (const std::string& target : targets)
                    grew = written.insert(target).second || grew;
    }
    return written;
}

TWrites BodyWrites(const std::string& body) {
    const std::vector<TToken> tokens = Tokens(body);
    TWrites writes;
    std::set<std::string>& written = writes.Written;
    std::map<std::string, std::set<std::string>>& aliases = writes.Aliases;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].Identifier || Keywords.count(tokens[i].Text) != 0)
            continue;
        const std::string& name = tokens[i].Text;
        if (name == "static" || name == "thread_local") {
            // A static's initializer runs once, it sets nothing back.
            while (i < tokens.size() && tokens[i].Text != ";")
                i = tokens[i].Text == "{" || tokens[i].Text == "(" ? PastBrackets(tokens, i) : i + 1;
            continue;
        }
        const std::string before = i > 0 ? tokens[i - 1].Text : "";
        if (before == "." || before == "->") {
            // "a.swap(b)" sets b as well.
            if (name == "swap" && i + 1 < tokens.size() && tokens[i + 1].Text == "(") {
                const auto arguments = Arguments(tokens, i + 1);
                if (!arguments.empty()) {
                    const std::string variable =
                        ArgumentVariable(tokens, arguments[0].first, arguments[0].second);
                    if (!variable.empty())
                        written.insert(variable);
                }
            }
            continue;
        }
        // A range-for's element: "for (auto& e : name)".
        if (i + 1 < tokens.size() && tokens[i + 1].Text == ":" && i >= 3) {
            size_t open = i;
            while (open > 0 && tokens[open].Text != "(" && tokens[open].Text != ";")
                --open;
            if (open > 0 && tokens[open].Text == "(" && tokens[open - 1].Text == "for") {
                const size_t close = PastBrackets(tokens, open) - 1;
                if (i + 2 < close && tokens[i + 2].Text == "{") {
                    // "for (T** p : {&a, &b})": each address in the list.
                    for (size_t k = i + 3; k + 1 < close; ++k)
                        if (tokens[k].Text == "&" && tokens[k + 1].Identifier)
                            aliases[name].insert(tokens[k + 1].Text);
                } else {
                    const std::string target = ArgumentVariable(tokens, i + 2, close);
                    if (!target.empty())
                        aliases[name].insert(target);
                }
            }
        }
        // A reference or pointer bound to a variable: "auto& r = name;", "T* p = &name;".
        if ((before == "&" || before == "*") && i + 2 < tokens.size() && tokens[i + 1].Text == "=") {
            size_t at = i + 2;
            if (tokens[at].Text == "&")
                ++at;
            if (at < tokens.size() && tokens[at].Identifier)
                aliases[name].insert(tokens[at].Text);
        }
        // The name, its elements and members, then "=" or a clearing member call; "F()" stands for what
        // the accessor F returns.
        size_t j = i + 1;
        std::string member;
        const bool accessor = j + 1 < tokens.size() && tokens[j].Text == "(" && tokens[j + 1].Text == ")";
        if (accessor)
            j += 2;
        const std::string target = accessor ? name + "()" : name;
        while (j < tokens.size()) {
            if (tokens[j].Text == "[") {
                j = PastBrackets(tokens, j);
            } else if ((tokens[j].Text == "." || tokens[j].Text == "->") && j + 1 < tokens.size() &&
                       tokens[j + 1].Identifier) {
                member = tokens[j + 1].Text;
                j += 2;
            } else {
                break;
            }
        }
        // A declaration's "=" ("int count = 0;") starts a local of that name.
        static const std::set<std::string> statementWords = {"return", "else",  "do",
                                                             "case",   "throw", "delete"};
        const bool declared = i > 0 && tokens[i - 1].Identifier && statementWords.count(before) == 0;
        if (j < tokens.size() && tokens[j].Text == "=" && !declared)
            written.insert(target);
        else if (j < tokens.size() && tokens[j].Text == "(" && !member.empty() && IsClearingMember(member))
            written.insert(target);
        // An object built again in its place: "new (&name) T()".
        if (before == "&" && i >= 3 && tokens[i - 2].Text == "(" && tokens[i - 3].Text == "new")
            written.insert(name);
        // A call that sets its arguments back.
        if (i + 1 < tokens.size() && tokens[i + 1].Text == "(") {
            const auto arguments = Arguments(tokens, i + 1);
            const bool first = name == "fill" || name == "fill_n" || name == "memset" || name == "exchange";
            const bool all = name == "swap";
            for (size_t a = 0; a < arguments.size() && (all || (first && a == 0)); ++a) {
                const std::string variable =
                    ArgumentVariable(tokens, arguments[a].first, arguments[a].second);
                if (!variable.empty())
                    written.insert(variable);
            }
        }
    }
    return writes;
}

std::set<std::string> WrittenNames(const std::string& body) {
    return Resolved(BodyWrites(body));
}

// ---- What a library's reset reaches and sets back.

// The functions a call in function caller resolves to, within the libraries the reset's library reaches.
std::vector<int32_t> Callees(const TProject& project, const TFunction& caller, const TCall& call,
                             const std::set<std::string>& reach) {
    std::vector<int32_t> found;
    const auto named = project.FunctionsByName.find(call.Name);
    if (named == project.FunctionsByName.end())
        return found;
    auto inReach = [&](const TFunction& f) {
        const auto library = project.FileLibraries.find(f.File);
        return library != project.FileLibraries.end() && library->second != nullptr &&
               reach.count(library->second->Name) != 0;
    };
    auto endsWith = [](const std::string& path, const std::string& last) {
        return path == last ||
               (path.size() > last.size() + 2 &&
                path.compare(path.size() - last.size() - 2, std::string::npos, "::" + last) == 0);
    };
    auto collect = [&](auto&& accept) {
        for (int32_t index : named->second) {
            const TFunction& f = project.Functions[static_cast<size_t>(index)];
            if (inReach(f) && accept(f))
                found.push_back(index);
        }
    };
    switch (call.Form) {
    case TCallForm::Member:
        collect([](const TFunction& f) { return !f.Class.empty(); });
        break;
    case TCallForm::Qualified:
        collect([&](const TFunction& f) {
            return f.Class == call.Qualifier || endsWith(f.Namespace, call.Qualifier);
        });
        break;
    case TCallForm::Global:
    case TCallForm::Reference:
        collect([](const TFunction& f) { return f.Class.empty(); });
        break;
    case TCallForm::Plain:
        if (!caller.Class.empty())
            collect([&](const TFunction& f) { return f.Class == caller.Class; });
        if (found.empty())
            collect([](const TFunction& f) { return f.Class.empty(); });
        if (found.empty() && !caller.Class.empty())
            collect([](const TFunction& f) { return !f.Class.empty(); }); // a base class's member
        break;
    }
    return found;
}

// What a library's reset reaches, and what those functions set back.
struct TResetReach {
    std::set<int32_t> Functions;
    std::set<std::string> Names;                                // the names of the functions reached
    std::map<std::string, std::set<std::string>> WrittenInFile; // by source
    std::set<std::string> Written;                              // anywhere
    std::map<int32_t, std::set<std::string>> WrittenInFunction;
};

TResetReach ReachOf(const TProject& project, const TLibrary& library) {
    TResetReach reach;
    std::map<int32_t, std::vector<std::pair<TCall, std::vector<int32_t>>>> calls; // with their callees
    auto callsOf = [&](int32_t index) -> const std::vector<std::pair<TCall, std::vector<int32_t>>>& {
        auto found = calls.find(index);
        if (found == calls.end()) {
            const TFunction& f = project.Functions[static_cast<size_t>(index)];
            std::vector<std::pair<TCall, std::vector<int32_t>>> resolved;
            for (const TCall& call : Calls(f.Body))
                resolved.emplace_back(call, Callees(project, f, call, library.Reach));
            found = calls.emplace(index, std::move(resolved)).first;
        }
        return found->second;
    };
    // What a function sets back: what its body writes, and the variables it passes to parameters that
    // the functions it calls set back.
    std::map<int32_t, std::set<std::string>> writes;
    std::set<int32_t> reading;
    std::function<std::set<std::string>(int32_t)> writtenBy = [&](int32_t index) {
        const auto found = writes.find(index);
        if (found != writes.end())
            return found->second;
        if (!reading.insert(index).second)
            return std::set<std::string>();
        TWrites own = BodyWrites(project.Functions[static_cast<size_t>(index)].Body);
        for (const auto& [call, callees] : callsOf(index))
            for (int32_t callee : callees) {
                const TFunction& c = project.Functions[static_cast<size_t>(callee)];
                for (size_t k = 0; k < call.Arguments.size() && k < c.OutParameters.size(); ++k)
                    if (!call.Arguments[k].empty() && !c.OutParameters[k].empty() &&
                        writtenBy(callee).count(c.OutParameters[k]) != 0)
                        own.Written.insert(call.Arguments[k]);
            }
        const std::set<std::string> written = Resolved(own);
        reading.erase(index);
        writes[index] = written;
        return written;
    };
    std::vector<int32_t> pending;
    for (int32_t index : project.FunctionsByName.count(library.Reset) != 0
                             ? project.FunctionsByName.at(library.Reset)
                             : std::vector<int32_t>{})
        if (project.FileLibraries.at(project.Functions[static_cast<size_t>(index)].File) == &library)
            pending.push_back(index);
    while (!pending.empty()) {
        const int32_t index = pending.back();
        pending.pop_back();
        if (!reach.Functions.insert(index).second)
            continue;
        const TFunction& f = project.Functions[static_cast<size_t>(index)];
        reach.Names.insert(f.Name);
        for (const auto& [call, callees] : callsOf(index))
            for (int32_t callee : callees)
                if (reach.Functions.count(callee) == 0)
                    pending.push_back(callee);
        const std::set<std::string> written = writtenBy(index);
        reach.WrittenInFile[f.File].insert(written.begin(), written.end());
        reach.Written.insert(written.begin(), written.end());
        reach.WrittenInFunction[index] = written;
    }
    // A table of addresses that a reset sets through sets the variables it points at.
    static const std::regex address(R"(&\s*([A-Za-z_]\w*))");
    for (const auto& [file, scope] : project.Sources)
        for (const auto& [name, statement] : scope.Statements) {
            const auto inFile = reach.WrittenInFile.find(file);
            if (inFile == reach.WrittenInFile.end() || inFile->second.count(name) == 0)
                continue;
            for (auto it = std::sregex_iterator(statement.begin(), statement.end(), address);
                 it != std::sregex_iterator(); ++it) {
                reach.WrittenInFile[file].insert((*it)[1]);
                reach.Written.insert((*it)[1]);
            }
        }
    return reach;
}

// The variables of the project that no reset sets back, as "file: name (reset)", leaving out those
// isKept(file, name) names.
template <typename KeptTest>
std::vector<std::string> VariablesNotSetBack(const TProject& project, KeptTest&& isKept) {
    std::map<std::string, TResetReach> reaches;
    for (const TLibrary& library : project.Libraries)
        if (!library.Reset.empty())
            reaches[library.Name] = ReachOf(project, library);
    std::vector<std::string> faults;
    for (const TVariable& v : project.Variables) {
        if (isKept(v.File, v.Name))
            continue;
        const TLibrary* library = project.FileLibraries.at(v.File);
        bool setBack = false;
        if (library != nullptr && !library->Reset.empty()) {
            const TResetReach& reach = reaches.at(library->Name);
            if (v.Function >= 0) {
                // Set in its function, or through the function that returns it ("Jobs().clear()").
                const TFunction& f = project.Functions[static_cast<size_t>(v.Function)];
                const auto written = reach.WrittenInFunction.find(v.Function);
                const auto inFile = reach.WrittenInFile.find(v.File);
                const std::regex returned("\\breturn\\s+" + v.Bare + "\\s*;");
                setBack = (written != reach.WrittenInFunction.end() && written->second.count(v.Bare) != 0) ||
                          (inFile != reach.WrittenInFile.end() && inFile->second.count(f.Name + "()") != 0 &&
                           std::regex_search(f.Body, returned));
            } else if (v.Internal) {
                const auto written = reach.WrittenInFile.find(v.File);
                setBack = written != reach.WrittenInFile.end() && written->second.count(v.Bare) != 0;
            } else {
                setBack = reach.Written.count(v.Bare) != 0;
            }
        }
        if (!setBack)
            faults.push_back(v.File + ": " + v.Name + " is state that " +
                             (library != nullptr && !library->Reset.empty()
                                  ? library->Reset + " does not set back"
                                  : std::string("no library reset sets back")));
    }
    return faults;
}

// ---- The project's sources and libraries.

fs::path SourceRoot() {
    const char* tests = std::getenv("VELMORA_TEST_DATA");
    return tests != nullptr ? fs::path(tests) / ".." : fs::path();
}

// The files of the libraries' folders whose names end so, by path from the project's root.
std::vector<std::string> FolderFiles(const std::string& ending) {
    std::vector<std::string> files;
    for (const std::string& folder : SourceFolders) {
        const fs::path root = SourceRoot() / folder;
        if (!fs::is_directory(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && EndsWith(entry.path().filename().string(), ending))
                files.push_back(fs::relative(entry.path(), SourceRoot()).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The libraries, and the sources test programs compile beside them.
const std::vector<TLibrary>& Libraries() {
    static const std::vector<TLibrary> libraries = [] {
        std::map<std::string, std::string> cmake;
        for (const std::string& file : FolderFiles("CMakeLists.txt"))
            cmake[file] = ReadText(SourceRoot() / file);
        cmake["tests/CMakeLists.txt"] = ReadText(SourceRoot() / "tests/CMakeLists.txt");
        // The tools' folders hold programs beside the libraries the tests link: only their libraries
        // are read, from their CMakeLists.txt.
        for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / "tools"))
            if (entry.is_regular_file() && entry.path().filename() == "CMakeLists.txt")
                cmake[fs::relative(entry.path(), SourceRoot()).generic_string()] = ReadText(entry.path());
        return ReadLibraries(cmake);
    }();
    return libraries;
}

// The project's sources or headers whose names end so, by path from the project's root: those of the
// libraries' folders, and those test programs compile beside them with their headers.
std::vector<std::string> ProjectFiles(const std::string& ending) {
    std::vector<std::string> files = FolderFiles(ending);
    for (const TLibrary& library : Libraries())
        for (const std::string& source : library.Files)
            for (const std::string& file : {source, Stem(source) + ".h"})
                if (EndsWith(file, ending) && fs::is_regular_file(SourceRoot() / file))
                    files.push_back(file);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

const TProject& Project() {
    static const TProject project = [] {
        std::map<std::string, std::string> sources;
        for (const char* ending : {".cpp", ".h"})
            for (const std::string& file : ProjectFiles(ending))
                sources[file] = ReadText(SourceRoot() / file);
        return ReadProject(Libraries(), sources);
    }();
    return project;
}

std::vector<const TLibrary*> LibrariesWithReset() {
    std::vector<const TLibrary*> libraries;
    for (const TLibrary& library : Project().Libraries)
        if (!library.Reset.empty())
            libraries.push_back(&library);
    return libraries;
}

const std::map<std::string, TResetReach>& LibraryReaches() {
    static const std::map<std::string, TResetReach> reaches = [] {
        std::map<std::string, TResetReach> r;
        for (const TLibrary* library : LibrariesWithReset())
            r[library->Reset] = ReachOf(Project(), *library);
        return r;
    }();
    return reaches;
}

std::string BareName(std::string_view name) {
    const size_t colon = name.rfind("::");
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 2));
}

std::set<std::string> RegisteredResets() {
    std::set<std::string> names;
    for (std::string_view name : ModuleResetNames())
        names.insert(BareName(name));
    return names;
}

// Every free function "void Name();" a project header declares at namespace scope (member functions are
// indented), with the header (its path from the project's root).
std::map<std::string, std::set<std::string>> DeclaredProcedures() {
    static const std::regex declared(R"((^|\n)void ([A-Za-z_]\w*)\(\);)");
    std::map<std::string, std::set<std::string>> names;
    for (const std::string& header : ProjectFiles(".h")) {
        const std::string text = ReadText(SourceRoot() / header);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declared); it != std::sregex_iterator();
             ++it)
            names[(*it)[2]].insert(header);
    }
    return names;
}

// ---- The checker itself, on a small project.

// Two libraries, the upper linking the lower, and one the lower does not link.
TProject SmallProject(const std::string& lowerSource) {
    const std::map<std::string, std::string> cmake = {
        {"lower/CMakeLists.txt", "velmora_library(lower RESET ResetLower DEPS Threads::Threads)"},
        {"upper/CMakeLists.txt", "# the upper\nvelmora_library(upper RESET ResetUpper\n DEPS lower)"},
        {"aside/CMakeLists.txt", "velmora_library(aside DEPS lower LOCAL)"},
    };
    const std::map<std::string, std::string> sources = {
        {"lower/lower.cpp", lowerSource},
        {"aside/aside.cpp", "extern int sharedCount;\nvoid Forget() { sharedCount = 0; }\n"
                            "void ResetPart() { sharedCount = 0; }\n"},
        {"upper/upper.cpp", "namespace {\nint upperCount = 0;\n}\nvoid Forget() { upperCount = 0; }\n"
                            "void ResetUpper() { Forget(); }\n"},
    };
    return ReadProject(ReadLibraries(cmake), sources);
}

std::vector<std::string> SmallProjectFaults(const std::string& lowerSource) {
    return VariablesNotSetBack(SmallProject(lowerSource),
                               [](const std::string&, const std::string&) { return false; });
}

TEST(ModuleResets, TheLibrariesAreReadFromTheirCMakeLists) {
    const TProject project = SmallProject("");
    const TLibrary* upper = project.LibraryNamed("upper");
    ASSERT_TRUE(upper != nullptr);
    EXPECT_EQ(upper->Reset, "ResetUpper");
    EXPECT_EQ(upper->Reach, (std::set<std::string>{"upper", "lower"}));
    EXPECT_EQ(project.LibraryNamed("aside")->Reset, "");
    EXPECT_EQ(project.LibraryOf("lower/x/y.cpp")->Name, "lower");

    // The real graph: the screens reach the rules but not the launcher, the rules no screen.
    const TLibrary* screens = Project().LibraryNamed("game_screens");
    ASSERT_TRUE(screens != nullptr);
    EXPECT_EQ(screens->Reach.count("game_core"), 1u);
    EXPECT_EQ(screens->Reach.count("platform"), 1u);
    EXPECT_EQ(screens->Reach.count("launcher"), 0u);
    EXPECT_EQ(Project().LibraryNamed("game_core")->Reach,
              (std::set<std::string>{"game_core", "engine", "platform"}));
    EXPECT_EQ(Project().LibraryOf("platform/vcl/vcl_form.cpp")->Name, "vcl");
    EXPECT_EQ(Project().LibraryOf("game/party/item_slot.cpp")->Name, "game_screens");
}

// The sources a test program compiles beside its libraries are read with their headers, each call's as a
// library of its own with the reset it names; a library's source that a test program compiles again
// stays its library's.
TEST(ModuleResets, TheSourcesTestProgramsCompileAreReadWithTheirResets) {
    const std::map<std::string, std::string> cmake = {
        {"lower/CMakeLists.txt", "velmora_library(lower RESET ResetLower)"},
        {"tests/CMakeLists.txt",
         "function(velmora_test_sources target)\n"
         "    target_sources(${target} INTERFACE ${ARG_SOURCES})\n"
         "endfunction()\n"
         "# velmora_test_sources(test_a_setup SOURCES ${PROJECT_SOURCE_DIR}/prog/commented.cpp)\n"
         "velmora_test_sources(test_prog_setup RESET ResetReports\n"
         "    SOURCES ${PROJECT_SOURCE_DIR}/prog/reports.cpp)\n"
         "target_sources(test_tools_setup INTERFACE ${PROJECT_SOURCE_DIR}/prog/tables.cpp\n"
         "               ${PROJECT_SOURCE_DIR}/lower/lower.cpp)\n"},
    };
    const std::map<std::string, std::string> sources = {
        {"lower/lower.cpp", "void ResetLower() {}\n"},
        {"prog/reports.h", "void ResetReports();\n"},
        {"prog/reports.cpp", "namespace {\nint queued = 0;\nbool running = false;\n}\n"
                             "void ResetReports() { queued = 0; }\n"},
        {"prog/tables.cpp", "int hits = 0;\n"},
    };
    const TProject project = ReadProject(ReadLibraries(cmake), sources);
    const TLibrary* reports = project.LibraryOf("prog/reports.cpp");
    ASSERT_TRUE(reports != nullptr);
    EXPECT_EQ(reports->Reset, "ResetReports");
    EXPECT_EQ(reports->TestTarget, "test_prog_setup");
    EXPECT_EQ(project.LibraryOf("prog/reports.h"), reports);
    ASSERT_TRUE(project.LibraryOf("prog/tables.cpp") != nullptr);
    EXPECT_EQ(project.LibraryOf("prog/tables.cpp")->Reset, "");
    EXPECT_EQ(project.LibraryOf("lower/lower.cpp")->Name, "lower");
    EXPECT_EQ(project.LibraryOf("prog/commented.cpp"), nullptr);
    const std::vector<std::string> faults =
        VariablesNotSetBack(project, [](const std::string&, const std::string&) { return false; });
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "prog/reports.cpp: running is state that ResetReports does not set back",
                          "prog/tables.cpp: hits is state that no library reset sets back",
                      }));

    // The real ones: the game program's box queue, compiled into the scripted playthrough's program.
    const TLibrary* program = Project().LibraryOf("programs/campaign_reports.cpp");
    ASSERT_TRUE(program != nullptr);
    EXPECT_EQ(program->Reset, "ResetCampaignReports");
    EXPECT_EQ(program->TestTarget, "test_programs_setup");
    const std::vector<std::string>& state =
        Project().Sources.at("programs/campaign_reports.cpp").MutableVariables;
    EXPECT_NE(std::find(state.begin(), state.end(), "queuedBoxes"), state.end());
    EXPECT_NE(std::find(state.begin(), state.end(), "interfaceRunning"), state.end());
    EXPECT_TRUE(Project().LibraryOf("programs/game_installation.cpp") != nullptr);
    EXPECT_TRUE(Project().LibraryOf("tools/mkscenario/november_battle.cpp") != nullptr);
}

// The tools' libraries that tests link are read from their add_library calls: their sources with their
// headers, their links and the reset velmora_reset names; the tools' programs beside them are not.
TEST(ModuleResets, TheToolsLibrariesAreReadWithTheirResets) {
    const std::map<std::string, std::string> cmake = {
        {"lower/CMakeLists.txt", "velmora_library(lower RESET ResetLower)"},
        {"tools/worlds/CMakeLists.txt", "# add_library(commented STATIC commented.cpp)\n"
                                        "add_library(worlds STATIC map_fake.cpp\n    other.cpp)\n"
                                        "target_link_libraries(worlds PUBLIC lower)\n"
                                        "velmora_reset(worlds ResetWorlds)\n"
                                        "add_library(writers STATIC writer.cpp)\n"
                                        "add_executable(tool main.cpp)\n"},
    };
    const std::map<std::string, std::string> sources = {
        {"lower/lower.cpp", "void ResetLower() {}\n"},
        {"tools/worlds/map_fake.h", "void ResetWorlds();\n"},
        {"tools/worlds/map_fake.cpp", "namespace {\nint map = 0;\nint kept = 0;\n}\n"
                                      "void ResetWorlds() { map = 0; }\n"},
        {"tools/worlds/other.cpp", "namespace {\nint others = 0;\n}\n"},
        {"tools/worlds/writer.cpp", "int written = 0;\n"},
        {"tools/worlds/main.cpp", "int main() { return 0; }\n"},
    };
    const TProject project = ReadProject(ReadLibraries(cmake), sources);
    const TLibrary* worlds = project.LibraryNamed("worlds");
    ASSERT_TRUE(worlds != nullptr);
    EXPECT_EQ(worlds->Reset, "ResetWorlds");
    EXPECT_EQ(worlds->Reach, (std::set<std::string>{"worlds", "lower"}));
    EXPECT_EQ(project.LibraryOf("tools/worlds/map_fake.h"), worlds);
    EXPECT_EQ(project.LibraryOf("tools/worlds/other.cpp"), worlds);
    EXPECT_EQ(project.LibraryOf("tools/worlds/main.cpp"), nullptr);
    EXPECT_EQ(project.LibraryNamed("commented"), nullptr);
    std::vector<std::string> faults =
        VariablesNotSetBack(project, [](const std::string&, const std::string&) { return false; });
    std::sort(faults.begin(), faults.end());
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "tools/worlds/map_fake.cpp: kept is state that ResetWorlds does not set back",
                          "tools/worlds/other.cpp: others is state that ResetWorlds does not set back",
                          "tools/worlds/writer.cpp: written is state that no library reset sets back",
                      }));

    // The real ones: the worlds built in code, the campaign runner and the writers.
    const struct {
        const char* File;
        const char* Library;
    } read[] = {
        {"tools/worlds/unit_rule_fixtures.cpp", "rules_worlds"},
        {"tools/worlds/fake_campaign_services.h", "rules_worlds"},
        {"tools/worlds/battle_builder.cpp", "battle_worlds"},
        {"tools/worlds/campaign_map_fake.cpp", "campaign_worlds"},
        {"tools/campaign_sim/story_event_runner.cpp", "campaign_runner"},
        {"tools/writers/image_files.cpp", "picture_writers"},
        {"tools/writers/mesh_writer.cpp", "mesh_writers"},
        {"tools/writers/scenario_builder.cpp", "scenario_writers"},
        {"tools/writers/sound_files.cpp", "sound_writers"},
    };
    for (const auto& r : read) {
        const TLibrary* library = Project().LibraryOf(r.File);
        ASSERT_TRUE(library != nullptr) << r.File;
        EXPECT_EQ(library->Name, r.Library) << r.File;
    }
    EXPECT_EQ(Project().LibraryNamed("campaign_worlds")->Reach.count("game_campaign"), 1u);
    const std::vector<std::string>& state =
        Project().Sources.at("tools/worlds/campaign_map_fake.cpp").MutableVariables;
    EXPECT_NE(std::find(state.begin(), state.end(), "map"), state.end());
    EXPECT_EQ(Project().LibraryOf("tools/campaign_sim/main.cpp"), nullptr);
}

// A tools library whose sources the check cannot read (named through a variable, added apart, or gone) is
// named with what is not read; one without sources of its own has none to read.
TEST(ModuleResets, AToolsLibraryWhoseSourcesAreNotReadIsNamed) {
    const std::map<std::string, std::string> cmake = {
        {"tools/worlds/CMakeLists.txt", "add_library(made STATIC ${MADE_SOURCES} kept.cpp)\n"
                                        "add_library(apart STATIC)\n"
                                        "target_sources(apart PRIVATE apart.cpp)\n"
                                        "add_library(gone STATIC gone.cpp)\n"
                                        "add_library(flags INTERFACE)\n"
                                        "add_library(whole STATIC whole.cpp whole_parts.h)\n"},
    };
    const std::vector<std::string> lines = UnreadSources(
        ReadLibraries(cmake), [](const std::string& file) { return file != "tools/worlds/gone.cpp"; });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "made: ${MADE_SOURCES} is no source file the check reads",
                         "apart: its add_library names no source file",
                         "gone: tools/worlds/gone.cpp cannot be read",
                     }));
    // The project's own: every source of every library is read.
    EXPECT_EQ(
        UnreadSources(Libraries(),
                      [](const std::string& file) { return std::ifstream(SourceRoot() / file).good(); }),
        std::vector<std::string>{});
}

// Only what a body writes counts as setting a variable back; reading, growing or passing it does not.
TEST(ModuleResets, OnlyAWriteSetsAVariableBack) {
    const struct {
        const char* Code;
        bool Writes;
    } cases[] = {
        {"v = 0;", true},
        {"else v = 0;", true},
        {"v = {};", true},
        {"v[i] = 0;", true},
        {"v.Count = 0;", true},
        {"v.clear();", true},
        {"v->Clear();", true},
        {"v.reset();", true},
        {"v.store(0);", true},
        {"v.ResetAll();", true},
        {"std::fill(std::begin(v), std::end(v), 0);", true},
        {"std::memset(&v, 0, sizeof(v));", true},
        {"std::swap(empty, v);", true},
        {"std::exchange(v, nullptr);", true},
        {"for (auto& e : v) e = 0;", true},
        {"for (auto& e : v) e.clear();", true},
        {"auto& r = v; r.clear();", true},
        {"int* p = &v; *p = 0;", true},
        {"v.Fill(0);", true},
        {"other.swap(v);", true},
        {"v.join();", true},
        {"v.seed(1);", true},
        {"for (int** p : {&w, &v}) *p = nullptr;", true},
        {"for (int* p : {w, v}) *p = 0;", false},
        {"v.~T(); new (&v) T();", true},
        {"if (v == 0) return;", false},
        {"int v = 0;", false},
        {"if (v != 0 && v <= 1 && v >= 2) return;", false},
        {"v.push_back(1);", false},
        {"v.emplace(1, 2);", false},
        {"v += 1;", false},
        {"++v;", false},
        {"x = v;", false},
        {"Use(v);", false},
        {"x = v.size();", false},
        {"for (auto& e : v) Use(e);", false},
        {"other.v = 0;", false},
        {"p->v.clear();", false},
        {"v.SetRate(0);", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrittenNames(std::string("{ ") + c.Code + " }").count("v"), c.Writes ? 1u : 0u) << c.Code;
}

// A reset follows calls only into its library and the libraries it links, and keywords in a class's
// member functions are no functions; a variable of a source a reset only reads stays unset.
TEST(ModuleResets, AResetReachesOnlyItsLibrariesAndSetsOnlyWhatItWrites) {
    const std::string lower = R"(
int sharedCount = 0;      // set by "aside"'s Forget only, which the lower library does not link
namespace {
int counted = 0;
int compared = 0;         // only compared
std::vector<int> grown;   // only grows
int inMember = 0;         // set in a member's if-block that nothing calls
int byTable = 0;
int* const Table[] = {&byTable};
int zeroed = 0;
int looked = 0;           // passed to a function that only reads it
}
void Zero(int& value) { value = 0; }
std::vector<int>& Queue() {
    static std::vector<int> queue;
    return queue;
}
void Look(const int& value, int& other) { other = value; }
struct TThing {
    void Run() {
        if (compared == 1) {
            inMember = 0;
        }
    }
    void Clear() { counted = 0; }
};
void Tick() {
    static int ticks = 0; // never set back
    ++ticks;
}
void ResetLower() {
    TThing thing;
    thing.Clear();
    if (compared == 0)
        grown.push_back(1);
    for (int* p : Table)
        *p = 0;
    Forget();
    Tick();
    Zero(zeroed);
    Queue().clear();
    int copy = 0;
    Look(looked, copy);
}
)";
    std::vector<std::string> faults = SmallProjectFaults(lower);
    std::sort(faults.begin(), faults.end());
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "lower/lower.cpp: Tick::ticks is state that ResetLower does not set back",
                          "lower/lower.cpp: compared is state that ResetLower does not set back",
                          "lower/lower.cpp: grown is state that ResetLower does not set back",
                          "lower/lower.cpp: inMember is state that ResetLower does not set back",
                          "lower/lower.cpp: looked is state that ResetLower does not set back",
                          "lower/lower.cpp: sharedCount is state that ResetLower does not set back",
                      }));
}

TEST(ModuleResets, TheSourcesAreFound) {
    ASSERT_TRUE(fs::is_directory(SourceRoot() / "game")) << SourceRoot();
    EXPECT_GT(Project().Sources.size(), 300u);
    const TSourceScope& saves = Project().Sources.at("game/menus/save_lists.cpp");
    EXPECT_EQ(saves.Functions.count("ResetSaveLists"), 1u);
    const std::vector<std::string>& state = saves.MutableVariables;
    EXPECT_NE(std::find(state.begin(), state.end(), "SaveScrollPosition"), state.end());
    // Every source belongs to a library.
    for (const auto& [file, library] : Project().FileLibraries)
        EXPECT_TRUE(library != nullptr) << file;
    EXPECT_EQ(LibrariesWithReset().size(), 15u);
}

TEST(ModuleResets, TheSharedResetCallsEveryLibrarysReset) {
    std::set<std::string> libraries;
    for (const TLibrary* library : LibrariesWithReset())
        libraries.insert(library->Reset);
    EXPECT_EQ(RegisteredResets(), libraries);
}

TEST(ModuleResets, EveryLibraryResetIsDeclaredAndDefinedInItsLibrary) {
    const auto declared = DeclaredProcedures();
    for (const TLibrary* library : LibrariesWithReset()) {
        const auto found = declared.find(library->Reset);
        ASSERT_TRUE(found != declared.end()) << library->Reset << " is listed but no header declares it";
        for (const std::string& header : found->second)
            EXPECT_EQ(Project().LibraryOf(header), library)
                << library->Reset << " is declared outside its library";
        int32_t definitions = 0;
        for (const TFunction& f : Project().Functions)
            if (f.Name == library->Reset && f.Class.empty()) {
                ++definitions;
                EXPECT_EQ(Project().LibraryOf(f.File), library)
                    << library->Reset << " is defined in " << f.File;
            }
        EXPECT_EQ(definitions, 1) << library->Reset;
    }
}

// The program links every library's reset but those of the libraries kept out of the test programs (the
// launcher's tests have a program of their own), and the resets of the sources it compiles beside them: a
// library whose reset is not linked with it would be left as the last test left it.
TEST(ModuleResets, TheProgramLinksTheResetOfEachLibraryItLinks) {
    for (const TLibrary* library : LibrariesWithReset())
        EXPECT_EQ(ModuleResetLinked(library->Reset),
                  library->TestTarget.empty() ? !library->Local : library->TestTarget == "test_tools_setup")
            << library->Reset;
}

TEST(ModuleResets, EveryResetALibrarysHeaderDeclaresIsCalledByTheLibrarysReset) {
    int32_t resets = 0;
    for (const auto& [name, headers] : DeclaredProcedures()) {
        if (name.rfind("Reset", 0) != 0)
            continue;
        for (const std::string& header : headers) {
            const TLibrary* library = Project().LibraryOf(header);
            ASSERT_TRUE(library != nullptr && !library->Reset.empty())
                << header << " declares " << name << " outside every library with a reset";
            ++resets;
            EXPECT_EQ(LibraryReaches().at(library->Reset).Names.count(name), 1u)
                << header << ": " << name << " is not called by " << library->Reset
                << " (nor by what it calls)";
        }
    }
    EXPECT_GT(resets, 100);
}

// A reset reaches the routines of its own library and of those it links, not every routine of the tree
// that shares a name with one it calls.
TEST(ModuleResets, AResetReachesOnlyTheRoutinesOfItsLibraries) {
    for (const TLibrary* library : LibrariesWithReset()) {
        const TResetReach& reach = LibraryReaches().at(library->Reset);
        for (int32_t index : reach.Functions) {
            const TFunction& f = Project().Functions[static_cast<size_t>(index)];
            EXPECT_EQ(library->Reach.count(Project().LibraryOf(f.File)->Name), 1u)
                << library->Reset << " reaches " << f.Name << " of " << f.File;
            EXPECT_EQ(Keywords.count(f.Name), 0u) << f.File << ": " << f.Name;
        }
    }
}

// A variable a library's header declares is declared by that header alone and defined in that library,
// beside the modules it resets.
TEST(ModuleResets, EveryVariableIsDeclaredByOneHeaderAndDefinedInItsLibrary) {
    static const std::regex declared(
        R"((^|\n)[ \t]*extern\s+(?!")[^;()]*?\b([A-Za-z_]\w*)\s*(\[[^\]]*\]\s*)*;)");
    std::map<std::string, std::set<std::string>> definedIn; // variable -> sources
    for (const auto& [file, scope] : Project().Sources)
        for (const auto& [name, statement] : scope.Statements)
            definedIn[name].insert(file);
    int32_t found = 0;
    std::map<std::string, std::string> declaredIn; // variable -> the first header that declares it
    for (const std::string& file : ProjectFiles(".h")) {
        const std::string text = StripCode(ReadText(SourceRoot() / file));
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declared); it != std::sregex_iterator();
             ++it) {
            const auto [first, inserted] = declaredIn.emplace((*it)[2], file);
            EXPECT_TRUE(inserted) << (*it)[2] << " is declared by " << first->second << " and by " << file;
            const auto sources = definedIn.find((*it)[2]);
            if (sources == definedIn.end())
                continue;
            ++found;
            bool inLibrary = false;
            for (const std::string& source : sources->second)
                inLibrary = inLibrary || Project().LibraryOf(source) == Project().LibraryOf(file);
            EXPECT_TRUE(inLibrary) << file << " declares " << (*it)[2] << ", defined in another library ("
                                   << *sources->second.begin() << ")";
        }
    }
    EXPECT_GT(found, 400);
}

TEST(ModuleResets, EveryMutableVariableIsSetBackByItsLibrarysReset) {
    std::set<std::pair<std::string, std::string>> kept, keptUsed;
    for (const TKeptState& k : KeptState)
        kept.insert({k.File, k.Name});
    auto isKept = [&](const std::string& file, const std::string& name) {
        for (const auto& [keptFile, keptName] : kept) {
            const bool prefix = !keptName.empty() && keptName.back() == '*';
            if (keptFile == file &&
                (prefix ? name.rfind(keptName.substr(0, keptName.size() - 1), 0) == 0 : name == keptName)) {
                keptUsed.insert({keptFile, keptName});
                return true;
            }
        }
        return false;
    };
    for (const std::string& fault : VariablesNotSetBack(Project(), isKept))
        ADD_FAILURE() << fault;
    for (const auto& entry : kept)
        if (keptUsed.count(entry) == 0)
            ADD_FAILURE() << entry.first << ": " << entry.second
                          << " is named as kept state but is no longer such a variable";
    EXPECT_GT(Project().Variables.size(), 500u);
}

} // namespace
