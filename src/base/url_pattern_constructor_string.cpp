#include "base/url_pattern_constructor_string.hpp"

#include <cstdint>
#include <vector>

#include "base/url_pattern_canonicalize.hpp"
#include "base/url_pattern_component.hpp"
#include "base/url_pattern_tokenizer.hpp"

namespace fendrel::base::url_pattern_detail {
namespace {

// https://urlpattern.spec.whatwg.org/#constructor-string-parser-state
enum class State : std::uint8_t {
    init,
    protocol,
    authority,
    username,
    password,
    hostname,
    port,
    pathname,
    search,
    hash,
    done,
};

// https://urlpattern.spec.whatwg.org/#constructor-string-parser
class ConstructorStringParser {
  public:
    ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
        : input_(input), tokens_(std::move(tokens)) {}

    // Step 2 onwards of https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
    Result<UrlPatternInit> run() {
        // 2. While parser's token index is less than parser's token list size:
        while (token_index_ < tokens_.size()) {
            // 1. Set parser's token increment to 1.
            token_increment_ = 1;
            // 2. The end token closes the last component.
            if (tokens_[token_index_].type == TokenType::end) {
                // 1. Still in "init": the string is relative; it starts a pathname, search or
                // hash.
                if (state_ == State::init) {
                    rewind();
                    if (is_hash_prefix()) {
                        change_state(State::hash, 1);
                    } else if (is_search_prefix()) {
                        change_state(State::search, 1);
                    } else {
                        change_state(State::pathname, 0);
                    }
                    token_index_ += token_increment_;
                    continue;
                }
                // 2. An authority without "@" was a hostname.
                if (state_ == State::authority) {
                    rewind_and_set_state(State::hostname);
                    token_index_ += token_increment_;
                    continue;
                }
                // 3. Run change state given parser, "done" and 0, and break.
                change_state(State::done, 0);
                break;
            }
            // 3. "{" opens a group, in which nothing splits components.
            if (is_group_open()) {
                ++group_depth_;
                token_index_ += token_increment_;
                continue;
            }
            // 4. Inside a group only its close counts.
            if (group_depth_ > 0) {
                if (is_group_close()) {
                    --group_depth_;
                } else {
                    token_index_ += token_increment_;
                    continue;
                }
            }
            // 5. Switch on parser's state.
            switch (state_) {
                case State::init:
                    // 1. A protocol suffix (":") means the string starts with a protocol.
                    if (is_protocol_suffix()) {
                        rewind_and_set_state(State::protocol);
                    }
                    break;
                case State::protocol:
                    // 1. At the ":" that ends the protocol:
                    if (is_protocol_suffix()) {
                        // 1. Run compute protocol matches a special scheme flag.
                        if (auto r = compute_protocol_matches_special_scheme_flag(); !r) {
                            return std::unexpected(r.error());
                        }
                        // 2-5. "//" or a special scheme starts an authority; else a pathname.
                        State next_state = State::pathname;
                        std::size_t skip = 1;
                        if (next_is_authority_slashes()) {
                            next_state = State::authority;
                            skip = 3;
                        } else if (protocol_matches_special_scheme_) {
                            next_state = State::authority;
                        }
                        // 6. Run change state given parser, next state, and skip.
                        change_state(next_state, skip);
                    }
                    break;
                case State::authority:
                    // 1. "@" in the authority: it starts with a username.
                    if (is_identity_terminator()) {
                        rewind_and_set_state(State::username);
                    } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
                        // 2. Otherwise it was a hostname.
                        rewind_and_set_state(State::hostname);
                    }
                    break;
                case State::username:
                    if (is_password_prefix()) {
                        change_state(State::password, 1);
                    } else if (is_identity_terminator()) {
                        change_state(State::hostname, 1);
                    }
                    break;
                case State::password:
                    if (is_identity_terminator()) {
                        change_state(State::hostname, 1);
                    }
                    break;
                case State::hostname:
                    // 1-2. Track "[...]" so that an IPv6 address's ":" is no port prefix.
                    if (is_ipv6_open()) {
                        ++hostname_ipv6_bracket_depth_;
                    } else if (is_ipv6_close()) {
                        --hostname_ipv6_bracket_depth_;
                    } else if (is_port_prefix() && hostname_ipv6_bracket_depth_ == 0) {
                        change_state(State::port, 1);
                    } else if (is_pathname_start()) {
                        change_state(State::pathname, 0);
                    } else if (is_search_prefix()) {
                        change_state(State::search, 1);
                    } else if (is_hash_prefix()) {
                        change_state(State::hash, 1);
                    }
                    break;
                case State::port:
                    if (is_pathname_start()) {
                        change_state(State::pathname, 0);
                    } else if (is_search_prefix()) {
                        change_state(State::search, 1);
                    } else if (is_hash_prefix()) {
                        change_state(State::hash, 1);
                    }
                    break;
                case State::pathname:
                    if (is_search_prefix()) {
                        change_state(State::search, 1);
                    } else if (is_hash_prefix()) {
                        change_state(State::hash, 1);
                    }
                    break;
                case State::search:
                    if (is_hash_prefix()) {
                        change_state(State::hash, 1);
                    }
                    break;
                case State::hash:
                case State::done:
                    break;
            }
            // 6. Increment parser's token index by parser's token increment.
            token_index_ += token_increment_;
        }
        // 3. A hostname without a port has the empty port.
        if (result_.hostname && !result_.port) {
            result_.port = "";
        }
        // 4. Return parser's result.
        return std::move(result_);
    }

  private:
    std::optional<std::string>* result_field(State state) {
        switch (state) {
            case State::protocol:
                return &result_.protocol;
            case State::username:
                return &result_.username;
            case State::password:
                return &result_.password;
            case State::hostname:
                return &result_.hostname;
            case State::port:
                return &result_.port;
            case State::pathname:
                return &result_.pathname;
            case State::search:
                return &result_.search;
            case State::hash:
                return &result_.hash;
            case State::init:
            case State::authority:
            case State::done:
                break;
        }
        return nullptr;
    }

    // https://urlpattern.spec.whatwg.org/#change-state
    void change_state(State new_state, std::size_t skip) {
        // 1. Store the component that ends here.
        if (std::optional<std::string>* field = result_field(state_)) {
            *field = make_component_string();
        }
        // 2. Components skipped between protocol and the new state get defaults.
        if (state_ != State::init && new_state != State::done) {
            const auto before = [](State s, std::initializer_list<State> states) {
                for (State candidate : states) {
                    if (s == candidate) {
                        return true;
                    }
                }
                return false;
            };
            // 1. No hostname after an authority: the empty hostname.
            if (before(state_,
                       {State::protocol, State::authority, State::username, State::password}) &&
                before(new_state, {State::port, State::pathname, State::search, State::hash}) &&
                !result_.hostname) {
                result_.hostname = "";
            }
            // 2. No pathname before a search or hash: "/" for special schemes, else "".
            if (before(state_, {State::protocol, State::authority, State::username, State::password,
                                State::hostname, State::port}) &&
                before(new_state, {State::search, State::hash}) && !result_.pathname) {
                result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
            }
            // 3. No search before a hash: the empty search.
            if (before(state_, {State::protocol, State::authority, State::username, State::password,
                                State::hostname, State::port, State::pathname}) &&
                new_state == State::hash && !result_.search) {
                result_.search = "";
            }
        }
        // 3-6. Enter the new state after skipping the separator.
        state_ = new_state;
        token_index_ += skip;
        component_start_ = token_index_;
        token_increment_ = 0;
    }

    // https://urlpattern.spec.whatwg.org/#rewind
    void rewind() {
        token_index_ = component_start_;
        token_increment_ = 0;
    }

    // https://urlpattern.spec.whatwg.org/#rewind-and-set-state
    void rewind_and_set_state(State state) {
        rewind();
        state_ = state;
    }

    // https://urlpattern.spec.whatwg.org/#get-a-safe-token
    const Token& get_safe_token(std::size_t index) const {
        // 1-5. Past the end, the last token, which is the end token.
        if (index < tokens_.size()) {
            return tokens_[index];
        }
        return tokens_.back();
    }

    // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
    bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
        // 1-3. The token must have the value...
        const Token& token = get_safe_token(index);
        if (token.value != value) {
            return false;
        }
        // 4. ...and be a plain, escaped or invalid character.
        return token.type == TokenType::character || token.type == TokenType::escaped_character ||
               token.type == TokenType::invalid_character;
    }

    // https://urlpattern.spec.whatwg.org/#is-a-protocol-suffix
    bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ":"); }

    // https://urlpattern.spec.whatwg.org/#next-is-authority-slashes
    bool next_is_authority_slashes() const {
        return is_non_special_pattern_char(token_index_ + 1, "/") &&
               is_non_special_pattern_char(token_index_ + 2, "/");
    }

    // https://urlpattern.spec.whatwg.org/#is-an-identity-terminator
    bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, "@"); }

    // https://urlpattern.spec.whatwg.org/#is-a-password-prefix
    bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }

    // https://urlpattern.spec.whatwg.org/#is-a-port-prefix
    bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }

    // https://urlpattern.spec.whatwg.org/#is-a-pathname-start
    bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, "/"); }

    // https://urlpattern.spec.whatwg.org/#is-a-search-prefix
    bool is_search_prefix() const {
        // 1. A plain "?" is a search prefix.
        if (is_non_special_pattern_char(token_index_, "?")) {
            return true;
        }
        // 2. Any other token but a "?" modifier is not.
        if (tokens_[token_index_].value != "?") {
            return false;
        }
        // 3-4. A "?" at the very start is.
        if (token_index_ == 0) {
            return true;
        }
        // 5-6. After a name, regexp, group or wildcard the "?" is its modifier.
        const TokenType previous = get_safe_token(token_index_ - 1).type;
        return previous != TokenType::name && previous != TokenType::regexp &&
               previous != TokenType::close && previous != TokenType::asterisk;
    }

    // https://urlpattern.spec.whatwg.org/#is-a-hash-prefix
    bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, "#"); }

    // https://urlpattern.spec.whatwg.org/#is-a-group-open
    bool is_group_open() const { return tokens_[token_index_].type == TokenType::open; }

    // https://urlpattern.spec.whatwg.org/#is-a-group-close
    bool is_group_close() const { return tokens_[token_index_].type == TokenType::close; }

    // https://urlpattern.spec.whatwg.org/#is-an-ipv6-open
    bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, "["); }

    // https://urlpattern.spec.whatwg.org/#is-an-ipv6-close
    bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, "]"); }

    // https://urlpattern.spec.whatwg.org/#make-a-component-string
    std::string make_component_string() const {
        // 1-6. The input from the component's first token up to the current token.
        const Token& token = tokens_[token_index_];
        const std::size_t component_start_input_index = get_safe_token(component_start_).index;
        const std::size_t end_index = token.index;
        return std::string(
            input_.substr(component_start_input_index, end_index - component_start_input_index));
    }

    // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
    Result<void> compute_protocol_matches_special_scheme_flag() {
        // 1. Let protocol string be the result of running make a component string.
        const std::string protocol_string = make_component_string();
        // 2. Let protocol component be the result of compiling a component.
        auto protocol_component =
            compile_component(protocol_string, canonicalize_protocol, default_options());
        if (!protocol_component) {
            return std::unexpected(protocol_component.error());
        }
        // 3. Set the flag when the component matches a special scheme.
        if (protocol_component_matches_special_scheme(*protocol_component)) {
            protocol_matches_special_scheme_ = true;
        }
        return {};
    }

    std::string_view input_;
    std::vector<Token> tokens_;
    UrlPatternInit result_;
    std::size_t component_start_ = 0;
    std::size_t token_index_ = 0;
    std::size_t token_increment_ = 1;
    std::size_t group_depth_ = 0;
    std::int64_t hostname_ipv6_bracket_depth_ = 0;  // may go below zero on a stray "]"
    bool protocol_matches_special_scheme_ = false;
    State state_ = State::init;
};

}  // namespace

Result<UrlPatternInit> parse_constructor_string(std::string_view input) {
    // 1. Let parser be a new constructor string parser, with the input tokenized leniently.
    auto tokens = tokenize(input, TokenizePolicy::lenient);
    if (!tokens) {
        return std::unexpected(tokens.error());
    }
    return ConstructorStringParser(input, std::move(*tokens)).run();
}

}  // namespace fendrel::base::url_pattern_detail
