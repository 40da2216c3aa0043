#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "base/media_type.hpp"

namespace fendrel::base {
namespace {

// Runs every case of a MIME type test file: output null means the parse fails, otherwise the
// serialisation of the parsed record is the output.
void run_conformance_file(const std::string& name) {
    const std::string path = std::string(FENDREL_CONFORMANCE_DIR) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        GTEST_SKIP() << "conformance data absent: " << path;
    }
    std::stringstream text;
    text << file.rdbuf();
    const nlohmann::json cases = nlohmann::json::parse(text.str());
    ASSERT_TRUE(cases.is_array());

    int checked = 0;
    for (const nlohmann::json& entry : cases) {
        if (entry.is_string()) {
            continue;  // a section heading
        }
        const std::string input = entry.at("input").get<std::string>();
        const nlohmann::json& output = entry.at("output");
        const std::optional<MediaType> parsed = MediaType::parse(input);
        if (output.is_null()) {
            EXPECT_FALSE(parsed) << "input " << nlohmann::json(input).dump()
                                 << " should fail but gave " << parsed->serialize();
        } else {
            ASSERT_TRUE(parsed) << "input " << nlohmann::json(input).dump() << " failed";
            EXPECT_EQ(parsed->serialize(), output.get<std::string>())
                << "input " << nlohmann::json(input).dump();
        }
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no cases in " << path;
}

TEST(MediaTypeConformance, MimeTypes) {
    run_conformance_file("mime-types.json");
}

TEST(MediaTypeConformance, GeneratedMimeTypes) {
    run_conformance_file("generated-mime-types.json");
}

// The same data through the byte entry point, for the inputs that can be header bytes: every
// code point at most U+00FF, fed as one byte each.
TEST(MediaTypeConformance, GeneratedMimeTypesAsHeaderBytes) {
    const std::string path = std::string(FENDREL_CONFORMANCE_DIR) + "/generated-mime-types.json";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        GTEST_SKIP() << "conformance data absent: " << path;
    }
    std::stringstream text;
    text << file.rdbuf();
    const nlohmann::json cases = nlohmann::json::parse(text.str());
    for (const nlohmann::json& entry : cases) {
        if (entry.is_string()) {
            continue;
        }
        const std::string input = entry.at("input").get<std::string>();
        // Latin-1 bytes of the UTF-8 input; skip it when a code point does not fit in a byte.
        std::string bytes;
        bool fits = true;
        for (std::size_t i = 0; i < input.size(); ++i) {
            const auto c = static_cast<unsigned char>(input[i]);
            if (c < 0x80) {
                bytes += static_cast<char>(c);
            } else if ((c == 0xC2 || c == 0xC3) && i + 1 < input.size()) {
                bytes += static_cast<char>(((c & 0x03) << 6) | (input[++i] & 0x3F));
            } else {
                fits = false;
                break;
            }
        }
        if (!fits) {
            continue;
        }
        const nlohmann::json& output = entry.at("output");
        const std::optional<MediaType> parsed = MediaType::parse_header_bytes(bytes);
        if (output.is_null()) {
            EXPECT_FALSE(parsed) << nlohmann::json(input).dump();
        } else {
            ASSERT_TRUE(parsed) << nlohmann::json(input).dump();
            EXPECT_EQ(parsed->serialize(), output.get<std::string>())
                << nlohmann::json(input).dump();
        }
    }
}

}  // namespace
}  // namespace fendrel::base
