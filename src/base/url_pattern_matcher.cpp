#include "base/url_pattern_matcher.hpp"

#include <functional>
#include <unordered_set>

#include "base/url_pattern_error.hpp"
#include "base/url_pattern_tokenizer.hpp"

namespace fendrel::base::url_pattern_detail {
namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool is_ascii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// ECMAScript line terminators, which "." does not match without the "s" flag.
bool is_line_terminator(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

}  // namespace

// Emits the program for the expression the standard generates; each emit_* matches the
// corresponding piece of regexp syntax.
class ComponentMatcher::Builder {
  public:
    explicit Builder(ComponentMatcher& matcher) : program_(matcher.program_) {}

    using Body = std::function<void()>;

    std::uint32_t here() const { return static_cast<std::uint32_t>(program_.size()); }

    std::uint32_t emit(Op op, std::uint32_t first = 0, std::uint32_t second = 0) {
        program_.push_back(Instruction{op, first, second, 0, {}});
        return here() - 1;
    }

    void emit_literal(std::string_view text, bool ignore_case) {
        if (text.empty()) {
            return;
        }
        Instruction instruction{Op::literal, 0, 0, 0, std::string(text)};
        if (ignore_case) {
            for (char& c : instruction.text) {
                c = ascii_lower(c);
            }
        }
        program_.push_back(std::move(instruction));
    }

    // "[^d]+?": one or more code points other than the delimiter, as few as possible.
    void emit_segment_wildcard(char32_t delimiter) {
        const std::uint32_t loop = here();
        program_.push_back(Instruction{Op::any_except, 0, 0, delimiter, {}});
        emit(Op::split, here() + 1, loop);
    }

    // ".+": as ".*", but at least one code point.
    void emit_nonempty_full_wildcard() {
        emit(Op::any_but_newline);
        emit_full_wildcard();
    }

    // ".*": as many code points as possible, line terminators excepted.
    void emit_full_wildcard() {
        const std::uint32_t loop = emit(Op::split, here() + 1, 0);
        emit(Op::any_but_newline);
        emit(Op::jump, loop);
        program_[loop].second = here();
    }

    // "(?:body)?", greedy.
    void emit_optional(const Body& body) {
        const std::uint32_t split = emit(Op::split, here() + 1, 0);
        body();
        program_[split].second = here();
    }

    // "(?:body)*", greedy.
    void emit_star(const Body& body) {
        const std::uint32_t loop = emit(Op::split, here() + 1, 0);
        body();
        emit(Op::jump, loop);
        program_[loop].second = here();
    }

    // "(?:body)+", greedy.
    void emit_plus(const Body& body) {
        const std::uint32_t loop = here();
        body();
        emit(Op::split, loop, here() + 1);
    }

    void emit_with_modifier(PartModifier modifier, const Body& body) {
        switch (modifier) {
            case PartModifier::none:
                body();
                return;
            case PartModifier::optional:
                emit_optional(body);
                return;
            case PartModifier::zero_or_more:
                emit_star(body);
                return;
            case PartModifier::one_or_more:
                emit_plus(body);
                return;
        }
    }

  private:
    std::vector<Instruction>& program_;
};

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
Result<ComponentMatcher> ComponentMatcher::compile(const PartList& part_list,
                                                   const PatternOptions& options) {
    ComponentMatcher matcher;
    matcher.ignore_case_ = options.ignore_case;
    Builder builder(matcher);
    const bool ignore_case = options.ignore_case;
    const char32_t delimiter = options.delimiter_code_point.empty()
                                   ? 0
                                   : decode_utf8_at(options.delimiter_code_point, 0).value;

    // 1. The expression is anchored at the start ("^"): the program starts at the input's start.
    // 3. For each part of part list:
    for (const Part& part : part_list) {
        if (ignore_case &&
            !(is_ascii(part.value) && is_ascii(part.prefix) && is_ascii(part.suffix))) {
            return std::unexpected(
                unsupported_construct("case-insensitive matching of non-ASCII text"));
        }
        // 1. Fixed text: the escaped value, in "(?:...)" with its modifier.
        if (part.type == PartType::fixed_text) {
            builder.emit_with_modifier(part.modifier,
                                       [&] { builder.emit_literal(part.value, ignore_case); });
            continue;
        }
        // 2-6. Every other part is a group of the name list, matching its regexp value.
        if (part.type == PartType::regexp) {
            return std::unexpected(
                unsupported_construct("regular expression group \"(" + part.value + ")\""));
        }
        const auto slot = static_cast<std::uint32_t>(2 * matcher.group_count_);
        ++matcher.group_count_;
        const Builder::Body regexp_value = [&] {
            if (part.type == PartType::segment_wildcard) {
                builder.emit_segment_wildcard(delimiter);
            } else {
                builder.emit_full_wildcard();
            }
        };
        const Builder::Body capture = [&] {
            builder.emit(Op::save, slot);
            regexp_value();
            builder.emit(Op::save, slot + 1);
        };
        // 7. Without prefix and suffix: "(value)" + modifier, or "((?:value)" + modifier + ")".
        if (part.prefix.empty() && part.suffix.empty()) {
            if (part.type == PartType::full_wildcard && part.modifier == PartModifier::optional) {
                // NOTE: "(.*)?" never takes an empty match: ECMAScript fails an optional
                // iteration that consumed nothing, leaving the group undefined. "(.+)?" yields
                // the same matches in the same order without that check.
                builder.emit_optional([&] {
                    builder.emit(Op::save, slot);
                    builder.emit_nonempty_full_wildcard();
                    builder.emit(Op::save, slot + 1);
                });
            } else if (part.modifier == PartModifier::none ||
                       part.modifier == PartModifier::optional) {
                builder.emit_with_modifier(part.modifier, capture);
            } else {
                builder.emit(Op::save, slot);
                builder.emit_with_modifier(part.modifier, regexp_value);
                builder.emit(Op::save, slot + 1);
            }
            continue;
        }
        // 8. "(?:" + prefix + "(value)" + suffix + ")" + modifier.
        if (part.modifier == PartModifier::none || part.modifier == PartModifier::optional) {
            builder.emit_with_modifier(part.modifier, [&] {
                builder.emit_literal(part.prefix, ignore_case);
                capture();
                builder.emit_literal(part.suffix, ignore_case);
            });
            continue;
        }
        // 9-14. A repeated group: "(?:" + prefix + "((?:value)(?:" + suffix + prefix +
        // "(?:value))*)" + suffix + ")", made optional by "*".
        const PartModifier outer = part.modifier == PartModifier::zero_or_more
                                       ? PartModifier::optional
                                       : PartModifier::none;
        builder.emit_with_modifier(outer, [&] {
            builder.emit_literal(part.prefix, ignore_case);
            builder.emit(Op::save, slot);
            regexp_value();
            builder.emit_star([&] {
                builder.emit_literal(part.suffix + part.prefix, ignore_case);
                regexp_value();
            });
            builder.emit(Op::save, slot + 1);
            builder.emit_literal(part.suffix, ignore_case);
        });
    }
    // 4. The expression is anchored at the end ("$").
    builder.emit(Op::match);

    // The start and every target of a split or jump can be reached along more than one path.
    matcher.join_point_row_.assign(matcher.program_.size(), kNotAJoinPoint);
    const auto mark = [&](std::uint32_t pc) {
        if (matcher.join_point_row_[pc] == kNotAJoinPoint) {
            matcher.join_point_row_[pc] = static_cast<std::uint32_t>(matcher.join_point_count_++);
        }
    };
    mark(0);
    for (const Instruction& instruction : matcher.program_) {
        if (instruction.op == Op::split) {
            mark(instruction.first);
            mark(instruction.second);
        } else if (instruction.op == Op::jump) {
            mark(instruction.first);
        }
    }
    return matcher;
}

std::optional<ComponentMatcher::Groups> ComponentMatcher::match(std::string_view input) const {
    const std::size_t positions = input.size() + 1;
    const std::size_t states = join_point_count_ * positions;

    // Visited (join point, position) pairs: a bit set up to 32 MiB, else a hash set. Only join
    // points are recorded: any other instruction is reached from its predecessor alone, so a
    // repeated visit is caught at the join point before it.
    constexpr std::size_t kDenseLimit = std::size_t{1} << 28;
    const bool use_dense = states <= kDenseLimit;
    std::vector<bool> dense(use_dense ? states : 0);
    std::unordered_set<std::size_t> sparse;
    const auto first_visit = [&](std::uint32_t pc, std::size_t position) {
        const std::uint32_t row = join_point_row_[pc];
        if (row == kNotAJoinPoint) {
            return true;
        }
        const std::size_t key = row * positions + position;
        if (use_dense) {
            if (dense[key]) {
                return false;
            }
            dense[key] = true;
            return true;
        }
        return sparse.insert(key).second;
    };

    constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
    std::vector<std::size_t> slots(2 * group_count_, kUnset);

    // Pending alternatives, and capture slots to restore when backtracking past a save.
    struct Job {
        bool restore = false;
        std::uint32_t pc = 0;
        std::size_t value = 0;  // position, or the slot's earlier value
    };
    std::vector<Job> stack{Job{false, 0, 0}};

    while (!stack.empty()) {
        const Job job = stack.back();
        stack.pop_back();
        if (job.restore) {
            slots[job.pc] = job.value;
            continue;
        }
        std::uint32_t pc = job.pc;
        std::size_t position = job.value;
        while (first_visit(pc, position)) {
            const Instruction& instruction = program_[pc];
            bool failed = false;
            switch (instruction.op) {
                case Op::literal: {
                    const std::string& text = instruction.text;
                    if (input.size() - position < text.size()) {
                        failed = true;
                        break;
                    }
                    for (std::size_t i = 0; i < text.size() && !failed; ++i) {
                        const char c = input[position + i];
                        failed = (ignore_case_ ? ascii_lower(c) : c) != text[i];
                    }
                    position += text.size();
                    ++pc;
                    break;
                }
                case Op::any_except:
                case Op::any_but_newline: {
                    if (position == input.size()) {
                        failed = true;
                        break;
                    }
                    const DecodedCodePoint cp = decode_utf8_at(input, position);
                    failed = instruction.op == Op::any_except
                                 ? (instruction.excluded != 0 && cp.value == instruction.excluded)
                                 : is_line_terminator(cp.value);
                    position += cp.length;
                    ++pc;
                    break;
                }
                case Op::split:
                    stack.push_back(Job{false, instruction.second, position});
                    pc = instruction.first;
                    break;
                case Op::jump:
                    pc = instruction.first;
                    break;
                case Op::save:
                    stack.push_back(Job{true, instruction.first, slots[instruction.first]});
                    slots[instruction.first] = position;
                    ++pc;
                    break;
                case Op::match:
                    if (position != input.size()) {
                        failed = true;
                        break;
                    }
                    {
                        Groups groups(group_count_);
                        for (std::size_t g = 0; g < group_count_; ++g) {
                            const std::size_t begin = slots[2 * g];
                            const std::size_t end = slots[2 * g + 1];
                            if (begin != kUnset && end != kUnset) {
                                groups[g] = std::string(input.substr(begin, end - begin));
                            }
                        }
                        return groups;
                    }
            }
            if (failed) {
                break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace fendrel::base::url_pattern_detail
