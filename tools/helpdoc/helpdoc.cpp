// Turns a user guide written in Markdown into one self-contained HTML page:
//   chenghehelp SOURCE.md TARGET.html
// The page's title is the source's first heading.
#include <md4c-html.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

const char *const Style = R"(
body { font-family: "WenQuanYi Zen Hei", "Noto Sans CJK SC", sans-serif; max-width: 52em;
       margin: 2em auto; padding: 0 1em; line-height: 1.7; color: #222; }
h1 { border-bottom: 2px solid #2a6496; padding-bottom: .3em; }
h2 { border-bottom: 1px solid #ccc; margin-top: 2em; }
code, pre { font-family: monospace; background: #f4f4f4; }
pre { padding: .6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: .3em .6em; text-align: left; }
)";

// Goes over the text once, so an ampersand it adds is not escaped again. Quotes stay as they are:
// the result suits element text, not attribute values.
std::string escaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Takes the raw text after "# ", Markdown marks included. A line starting "## " does not match,
// and without a match the title is empty.
std::string titleOf(const std::string &source)
{
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("# ", 0) == 0)
            return line.substr(2);
    return {};
}

// md4c hands over its output in pieces that are not zero-terminated; `out` is the string main()
// passed along.
void append(const MD_CHAR *text, MD_SIZE size, void *out)
{
    static_cast<std::string *>(out)->append(text, size);
}

}

// Returns 2 for wrong usage and 1 when reading, converting or writing fails.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: chenghehelp SOURCE.md TARGET.html\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "chenghehelp: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string body;
    // md_html() yields only the body's content, so the page around it is written below.
    if (md_html(source.data(), MD_SIZE(source.size()), append, &body, MD_DIALECT_GITHUB, 0) != 0) {
        std::fprintf(stderr, "chenghehelp: %s is not valid Markdown\n", argv[1]);
        return 1;
    }
    // Opened only after the conversion has succeeded, because opening empties an existing target.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << escaped(titleOf(source)) << "</title>\n<style>" << Style << "</style>\n</head>\n<body>\n"
        << body << "</body>\n</html>\n";
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the check.
    out.close();
    if (!out) {
        std::fprintf(stderr, "chenghehelp: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
