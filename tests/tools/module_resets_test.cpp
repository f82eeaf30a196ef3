// Each library has one reset that calls the resets of all its modules (engine/engine_reset.h and the
// like), and the shared reset before each test (tests/support/module_resets.cpp) calls the libraries'
// resets. A module reset missing from its library's reset, a renamed one, or a variable of a module that
// no reset sets back would let one test see what another left, and the shuffled runs would prove less
// than they seem to. These checks read the sources: every reset a library's headers declare is called by
// that library's reset (or by what it calls), every listed library reset is declared and defined in its
// library, every variable a header declares is declared there alone and defined in the header's
// library, and every mutable variable at a source's file scope is named by its library's reset (or by
// what it calls), unless it is among the few process-wide values named below with the reason.
#include "tests/support/module_resets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> SourceFolders = {"platform", "engine", "render", "gui", "game", "launcher"};

// The libraries with their reset and folders (as in each folder's CMakeLists.txt). The launcher's form
// library (platform/vcl/) keeps only process-wide state, named below.
struct TLibrary {
    const char* Reset;
    std::vector<std::string> Folders;
};
const TLibrary Libraries[] = {
    {"ResetGameScreensLibrary",
     {"game/mapview/", "game/party/", "game/menus/", "game/battleview/", "game/screens/"}},
    {"ResetGameArenaLibrary", {"game/arena/"}},
    {"ResetGameShellLibrary", {"game/shell/"}},
    {"ResetLauncherLibrary", {"launcher/"}},
    {"ResetGameCampaignLibrary", {"game/campaign/"}},
    {"ResetGameBattleLibrary", {"game/battle/"}},
    {"ResetGameCoreLibrary", {"game/core/"}},
    {"ResetGuiLibrary", {"gui/"}},
    {"ResetRenderLibrary", {"render/"}},
    {"ResetEngineLibrary", {"engine/"}},
    {"ResetPlatformLibrary", {"platform/d3d9/", "platform/dsound/", "platform/win32/", "platform/platform_"}},
};

// The library a file of the project (its path from the project's root) belongs to, or null.
const TLibrary* LibraryOf(const std::string& file) {
    for (const TLibrary& library : Libraries)
        for (const std::string& folder : library.Folders)
            if (file.rfind(folder, 0) == 0)
                return &library;
    return nullptr;
}

// File-scope state that no reset sets back, and why. A name ending in '*' stands for every variable of the
// file that begins so.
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
    {"platform/vcl/vcl_form.cpp", "busyDepth", "counts nested busy cursors, back to 0 when each ends"},
    {"platform/d3d9/device_thread.cpp", "faultProc", "installed again before each test (test_procedures)"},
    {"platform/d3d9/device_thread.cpp", "refusedCalls",
     "a count for the whole process, read as a difference"},
    {"platform/d3d9/gl_direct3d.cpp", "Limits", "the OpenGL driver's limits, read once"},
    {"platform/win32/message_box.cpp", "currentProc", "installed again before each test (test_procedures)"},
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
const std::regex FunctionName(R"(([A-Za-z_]\w*)\s*\(\)\s*(const|override|noexcept|final|\s)*$)");
const std::regex
    MemberFunction(R"(([A-Za-z_]\w*)\s*\([^;{}]*\)\s*(const)?\s*(override)?\s*(noexcept)?\s*\{)");
const std::regex Identifier(R"([A-Za-z_]\w*)");
const std::regex Call(R"(([A-Za-z_]\w*)\s*\()");

// What a source defines at file scope: its functions' bodies by name, its mutable variables and the text of
// every variable statement by name (a table of pointers names the variables it points at).
struct TSourceScope {
    std::map<std::string, std::vector<std::string>> Functions;
    std::vector<std::string> MutableVariables;
    std::map<std::string, std::string> Statements;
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

// The name a declarator declares: "T (*Name)() = f", "T Name[4] = {}", "T Name{...}", "T Name".
std::string DeclaredName(const std::string& declarator) {
    const size_t pointer = declarator.find("(*");
    std::string head = declarator;
    if (pointer != std::string::npos) {
        head = declarator.substr(pointer + 2);
        head = head.substr(0, head.find(')'));
    } else {
        head = head.substr(0, std::min({head.find('='), head.find('{'), head.find('[')}));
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
    static const std::regex constFirst(R"(^((static|inline)\s+)*const\b)");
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

void AddMemberFunctions(const std::string& body, TSourceScope& scope) {
    for (auto it = std::sregex_iterator(body.begin(), body.end(), MemberFunction);
         it != std::sregex_iterator(); ++it) {
        const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
        const size_t close = MatchingBrace(body, open);
        scope.Functions[(*it)[1]].push_back(body.substr(open, close - open + 1));
    }
}

void EndStatement(const std::string& text, TSourceScope& scope) {
    const std::string statement = Trim(text);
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
    for (const std::string& declarator : Declarators(statement)) {
        const std::string name = DeclaredName(declarator);
        if (name.empty())
            continue;
        scope.Statements[name] = statement;
        if (!constant)
            scope.MutableVariables.push_back(name);
    }
}

TSourceScope ReadScope(const std::string& source) {
    const std::string s = StripCode(source);
    TSourceScope scope;
    std::vector<bool> namespaces; // one entry per open brace: a namespace's or another's
    std::string statement;
    auto atFileScope = [&] {
        for (bool isNamespace : namespaces)
            if (!isNamespace)
                return false;
        return true;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (!atFileScope()) {
            if (c == '{')
                namespaces.push_back(false);
            else if (c == '}' && !namespaces.empty())
                namespaces.pop_back();
            continue;
        }
        if (c == '{') {
            const std::string head = Trim(statement);
            if (std::regex_search(head, NamespaceHead)) {
                namespaces.push_back(true);
                statement.clear();
                continue;
            }
            const size_t close = MatchingBrace(s, i);
            const std::string flat = Flatten(head);
            if (std::regex_search(head, TypeHead)) {
                AddMemberFunctions(s.substr(i + 1, close - i - 1), scope);
                statement += " {} ";
            } else if (HasAssignment(flat) || flat.find('(') == std::string::npos) {
                statement += s.substr(i, close - i + 1); // an initializer
            } else {
                std::smatch name;
                if (std::regex_search(flat, name, FunctionName))
                    scope.Functions[name[1]].push_back(s.substr(i, close - i + 1));
                statement.clear();
            }
            i = close;
            continue;
        }
        if (c == '}') {
            if (!namespaces.empty())
                namespaces.pop_back();
            statement.clear();
            continue;
        }
        if (c == ';') {
            EndStatement(statement, scope);
            statement.clear();
            continue;
        }
        statement += c;
    }
    return scope;
}

fs::path SourceRoot() {
    const char* tests = std::getenv("VELMORA_TEST_DATA");
    return tests != nullptr ? fs::path(tests) / ".." : fs::path();
}

std::vector<fs::path> ProjectFiles(const std::string& extension) {
    std::vector<fs::path> files;
    for (const std::string& folder : SourceFolders) {
        const fs::path root = SourceRoot() / folder;
        if (!fs::is_directory(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == extension)
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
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
    for (const fs::path& header : ProjectFiles(".h")) {
        const std::string text = ReadText(header);
        const std::string file = fs::relative(header, SourceRoot()).generic_string();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declared); it != std::sregex_iterator();
             ++it)
            names[(*it)[2]].insert(file);
    }
    return names;
}

struct TProject {
    std::map<std::string, std::vector<std::string>> Functions;
    std::map<std::string, TSourceScope> Sources; // by path from the project's root
};

const TProject& Project() {
    static const TProject project = [] {
        TProject p;
        for (const fs::path& source : ProjectFiles(".cpp")) {
            TSourceScope scope = ReadScope(ReadText(source));
            for (auto& [name, bodies] : scope.Functions)
                p.Functions[name].insert(p.Functions[name].end(), bodies.begin(), bodies.end());
            p.Sources[fs::relative(source, SourceRoot()).generic_string()] = std::move(scope);
        }
        return p;
    }();
    return project;
}

// The functions a library's reset calls, directly or through others, by name, with the reset itself.
std::set<std::string> ResetClosure(const std::string& reset) {
    const TProject& project = Project();
    // What each function calls, read once for all the libraries.
    static std::map<std::string, std::set<std::string>> calls;
    std::set<std::string> reached;
    std::vector<std::string> pending = {reset};
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        const auto found = project.Functions.find(name);
        if (found == project.Functions.end() || !reached.insert(name).second)
            continue;
        if (calls.count(name) == 0) {
            std::set<std::string>& called = calls[name];
            for (const std::string& body : found->second)
                for (auto it = std::sregex_iterator(body.begin(), body.end(), Call);
                     it != std::sregex_iterator(); ++it)
                    called.insert((*it)[1]);
        }
        for (const std::string& callee : calls.at(name))
            if (reached.count(callee) == 0)
                pending.push_back(callee);
    }
    return reached;
}

// What each library's reset reaches, by the library's reset.
const std::map<std::string, std::set<std::string>>& LibraryClosures() {
    static const std::map<std::string, std::set<std::string>> closures = [] {
        std::map<std::string, std::set<std::string>> c;
        for (const TLibrary& library : Libraries)
            c[library.Reset] = ResetClosure(library.Reset);
        return c;
    }();
    return closures;
}

TEST(ModuleResets, TheSourcesAreFound) {
    ASSERT_TRUE(fs::is_directory(SourceRoot() / "game")) << SourceRoot();
    EXPECT_GT(Project().Sources.size(), 300u);
    const TSourceScope& saves = Project().Sources.at("game/menus/save_lists.cpp");
    EXPECT_EQ(saves.Functions.count("ResetSaveLists"), 1u);
    const std::vector<std::string>& state = saves.MutableVariables;
    EXPECT_NE(std::find(state.begin(), state.end(), "SaveScrollPosition"), state.end());
    // Every source belongs to a library with a reset, but the launcher's form library.
    for (const auto& [file, scope] : Project().Sources)
        EXPECT_TRUE(LibraryOf(file) != nullptr || file.rfind("platform/vcl/", 0) == 0) << file;
}

TEST(ModuleResets, TheSharedResetCallsEveryLibrarysReset) {
    std::set<std::string> libraries;
    for (const TLibrary& library : Libraries)
        libraries.insert(library.Reset);
    EXPECT_EQ(RegisteredResets(), libraries);
}

TEST(ModuleResets, EveryLibraryResetIsDeclaredAndDefinedInItsLibrary) {
    const auto declared = DeclaredProcedures();
    for (const TLibrary& library : Libraries) {
        const auto found = declared.find(library.Reset);
        ASSERT_TRUE(found != declared.end()) << library.Reset << " is listed but no header declares it";
        for (const std::string& header : found->second)
            EXPECT_EQ(LibraryOf(header), &library) << library.Reset << " is declared outside its library";
        int32_t definitions = 0;
        for (const auto& [file, scope] : Project().Sources)
            if (scope.Functions.count(library.Reset) != 0) {
                ++definitions;
                EXPECT_EQ(LibraryOf(file), &library) << library.Reset << " is defined in " << file;
            }
        EXPECT_EQ(definitions, 1) << library.Reset;
    }
}

// The program links every library's reset but the launcher's (its tests have a program of their own): a
// library whose reset is not linked with it would be left as the last test left it.
TEST(ModuleResets, TheProgramLinksTheResetOfEachLibraryItLinks) {
    for (const TLibrary& library : Libraries)
        EXPECT_EQ(ModuleResetLinked(library.Reset), std::string_view(library.Reset) != "ResetLauncherLibrary")
            << library.Reset;
}

TEST(ModuleResets, EveryResetALibrarysHeaderDeclaresIsCalledByTheLibrarysReset) {
    int32_t resets = 0;
    for (const auto& [name, headers] : DeclaredProcedures()) {
        if (name.rfind("Reset", 0) != 0)
            continue;
        for (const std::string& header : headers) {
            const TLibrary* library = LibraryOf(header);
            ASSERT_TRUE(library != nullptr) << header << " declares " << name << " outside every library";
            ++resets;
            EXPECT_EQ(LibraryClosures().at(library->Reset).count(name), 1u)
                << header << ": " << name << " is not called by " << library->Reset
                << " (nor by what it calls)";
        }
    }
    EXPECT_GT(resets, 100);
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
    for (const fs::path& header : ProjectFiles(".h")) {
        const std::string file = fs::relative(header, SourceRoot()).generic_string();
        const std::string text = StripCode(ReadText(header));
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
                inLibrary = inLibrary || LibraryOf(source) == LibraryOf(file);
            EXPECT_TRUE(inLibrary) << file << " declares " << (*it)[2] << ", defined in another library ("
                                   << *sources->second.begin() << ")";
        }
    }
    EXPECT_GT(found, 400);
}

TEST(ModuleResets, EveryMutableFileScopeVariableIsSetBackByItsLibrarysReset) {
    const TProject& project = Project();
    // By library: the names its reset's code mentions, and those that the tables it mentions point at.
    std::map<std::string, std::set<std::string>> named;
    for (const auto& [reset, closure] : LibraryClosures()) {
        std::set<std::string>& names = named[reset];
        for (const std::string& function : closure)
            for (const std::string& body : project.Functions.at(function))
                for (auto it = std::sregex_iterator(body.begin(), body.end(), Identifier);
                     it != std::sregex_iterator(); ++it)
                    names.insert(it->str());
        std::set<std::string> pointedAt;
        for (const auto& [file, scope] : project.Sources)
            for (const auto& [name, statement] : scope.Statements)
                if (names.count(name) != 0)
                    for (auto it = std::sregex_iterator(statement.begin(), statement.end(), Identifier);
                         it != std::sregex_iterator(); ++it)
                        pointedAt.insert(it->str());
        names.insert(pointedAt.begin(), pointedAt.end());
    }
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

    int32_t variables = 0;
    for (const auto& [file, scope] : project.Sources)
        for (const std::string& name : scope.MutableVariables) {
            ++variables;
            if (isKept(file, name))
                continue;
            const TLibrary* library = LibraryOf(file);
            EXPECT_TRUE(library != nullptr && named.at(library->Reset).count(name) != 0)
                << file << ": " << name << " is state that "
                << (library != nullptr ? library->Reset : "no library reset") << " does not set back";
        }
    for (const auto& entry : kept)
        if (keptUsed.count(entry) == 0)
            ADD_FAILURE() << entry.first << ": " << entry.second
                          << " is named as kept state but is no longer such a variable";
    EXPECT_GT(variables, 500);
}

} // namespace
