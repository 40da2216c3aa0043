#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace fendrel::base {

// A compiled glob over window and web-view labels. "*" and "**" match any run of characters,
// "?" one character, "[abc]", "[a-z]", "[!a]" and "[^a]" one character of (or not of) a class
// ("]" first in a class stands for itself), and a backslash makes the next character literal.
// A pattern matches the whole text; characters are UTF-8 code points and compare exactly.
class Glob {
  public:
    // Refuses malformed patterns: an unclosed "[", a reversed range, a trailing backslash.
    static Result<Glob> compile(std::string_view pattern);

    bool matches(std::string_view text) const;
    const std::string& source() const { return source_; }

  private:
    struct Range {
        char32_t first;
        char32_t last;
    };
    enum class Kind { literal, any_one, any_run, char_class };
    struct Token {
        Kind kind = Kind::literal;
        char32_t literal = 0;
        bool negated = false;
        std::vector<Range> ranges;

        bool accepts(char32_t c) const;
    };

    Glob(std::string source, std::vector<Token> tokens)
        : source_(std::move(source)), tokens_(std::move(tokens)) {}

    std::string source_;
    std::vector<Token> tokens_;
};

}  // namespace fendrel::base
