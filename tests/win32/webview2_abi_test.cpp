// Checks the project's WebView2 declarations against the ABI fact table, read at run time: every
// interface's IID, the absolute vtable slot of every declared method, every enum value and size.
#include "window/win32/webview2/webview2_abi.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace {

// GCC lays out a pointer to a member function as {ptr, adj}; for a virtual function ptr holds
// 1 + the byte offset of its slot in the vtable.
template <class MemberFunction>
std::ptrdiff_t slot_of(MemberFunction member) {
    // Stops the build where a member pointer is not two words, since the copy below relies on
    // exactly that layout.
    static_assert(sizeof(MemberFunction) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t parts[2];
    std::memcpy(parts, &member, sizeof parts);
    // The added 1 marks a virtual function: slot offsets are multiples of the pointer size, so the
    // low bit is otherwise free. A non-virtual function has its even code address here.
    if ((parts[0] & 1) == 0) {
        return -1;  // not virtual
    }
    // With 8-byte pointers, the third function has byte offset 16 and ptr 17, so (17 - 1) / 8
    // gives slot 2.
    return (parts[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One row of the compiled side of the comparison; the name is the key that is looked up against
// the JSON table.
struct DeclaredInterface {
    const char* name;
    GUID iid;
};

struct DeclaredMethod {
    const char* interface_name;
    const char* method_name;
    // Counted from the start of the whole vtable, so inherited methods, including the three of
    // IUnknown, come first.
    std::ptrdiff_t slot;
};

struct DeclaredEnumValue {
    const char* enum_name;
    const char* value_name;
    std::int64_t value;
    // Size of the enum type in bytes, repeated in the row of each of its values.
    std::size_t size;
};

#include "win32/webview2_abi_test_table.inc"

// "B96D755E-0319-4E92-A296-23436F46A1FC" as a GUID; all zero when malformed.
GUID parse_iid(const std::string& text) {
    GUID guid{};
    unsigned long data1 = 0;
    unsigned data2 = 0, data3 = 0;
    unsigned bytes[8] = {};
    // The widths split the text into 11 fields: the example above gives Data1 0xB96D755E, Data2
    // 0x0319, Data3 0x4E92 and Data4 starting A2 96 23. The bytes are read into wider integers
    // because %x stores an unsigned int.
    const int read = std::sscanf(text.c_str(), "%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &data1,
                                 &data2, &data3, &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                                 &bytes[4], &bytes[5], &bytes[6], &bytes[7]);
    // Both checks are needed: sscanf ignores text after the last field, and the length of 36 (32
    // digits and 4 hyphens) rules out a longer string or shortened fields.
    if (read != 11 || text.size() != 36) {
        return GUID{};
    }
    guid.Data1 = data1;
    guid.Data2 = static_cast<unsigned short>(data2);
    guid.Data3 = static_cast<unsigned short>(data3);
    for (int i = 0; i < 8; ++i) {
        guid.Data4[i] = static_cast<unsigned char>(bytes[i]);
    }
    return guid;
}

// Loads the table afresh for each test that uses it. Lookups go through at(), which throws on a
// missing key, so an incomplete table fails the test instead of reading as empty.
class Webview2AbiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::filesystem::path path = FENDREL_WEBVIEW2_DIR "/abi.json";
        std::ifstream file(path);
        if (!file) {
            // Skipping in SetUp also skips the test body, so a checkout without the table reports
            // skipped tests, not failures.
            GTEST_SKIP() << "ABI fact table not found at " << path.string();
        }
        abi_ = nlohmann::json::parse(file);
    }

    nlohmann::json abi_;
};

// Checks slot_of itself, without the table, since the slot comparison means nothing if the member
// pointer is misread.
TEST(Webview2AbiSlotReading, ReadsTheSlotOfAKnownLayout) {
    struct Probe {
        virtual void first() = 0;
        virtual void second() = 0;
        virtual void third() = 0;

      protected:
        // Not virtual, so the destructor adds no vtable entry of its own.
        ~Probe() = default;
    };
    EXPECT_EQ(slot_of(&Probe::first), 0);
    EXPECT_EQ(slot_of(&Probe::third), 2);
    EXPECT_EQ(slot_of(&IUnknown::Release), 2);
}

// Compares in both directions: each match is erased from the map, so what remains at the end is
// declared in the code but absent from the table.
TEST_F(Webview2AbiTest, EveryInterfaceIsDeclaredWithItsIid) {
    std::map<std::string, GUID> declared;
    for (const auto& row : kDeclaredInterfaces) {
        // emplace leaves the first row in place and returns false when the name is already there.
        EXPECT_TRUE(declared.emplace(row.name, row.iid).second) << row.name << " declared twice";
    }
    for (const auto& described : abi_.at("interfaces")) {
        const auto name = described.at("name").get<std::string>();
        const auto found = declared.find(name);
        // Fatal, because found is dereferenced below.
        ASSERT_NE(found, declared.end()) << name << " is not declared";
        const GUID expected = parse_iid(described.at("iid").get<std::string>());
        // Without this check, a malformed table entry would be compared as if it were a real
        // all-zero IID.
        EXPECT_NE(expected, GUID{}) << name << ": malformed IID in the table";
        EXPECT_EQ(found->second, expected) << name << ": __uuidof differs from the table";
        declared.erase(found);
    }
    for (const auto& [name, iid] : declared) {
        ADD_FAILURE() << name << " is declared but not in the table";
    }
}

TEST_F(Webview2AbiTest, EveryMethodSitsInItsTableSlot) {
    // Keyed by interface and method together, as different interfaces may use the same method
    // name. The strings are copied, so keys compare by text and not by pointer.
    std::map<std::pair<std::string, std::string>, std::ptrdiff_t> declared;
    for (const auto& row : kDeclaredMethods) {
        EXPECT_TRUE(
            declared.emplace(std::pair{row.interface_name, row.method_name}, row.slot).second)
            << row.interface_name << "::" << row.method_name << " declared twice";
    }
    for (const auto& described : abi_.at("interfaces")) {
        const auto name = described.at("name").get<std::string>();
        for (const auto& method : described.at("methods")) {
            const auto method_name = method.at("name").get<std::string>();
            const auto found = declared.find({name, method_name});
            if (found == declared.end()) {
                ADD_FAILURE() << name << "::" << method_name << " is not declared";
                // Goes on to the next method, so one run lists every missing one.
                continue;
            }
            EXPECT_EQ(found->second, method.at("slot").get<std::ptrdiff_t>())
                << name << "::" << method_name << " is in the wrong vtable slot";
            declared.erase(found);
        }
    }
    for (const auto& [key, slot] : declared) {
        ADD_FAILURE() << key.first << "::" << key.second << " (slot " << slot
                      << ") is declared but not in the table";
    }
}

TEST_F(Webview2AbiTest, EveryEnumValueMatchesAndIs32Bits) {
    // Points at the table's own rows, which outlive the map; the row's value is then read through
    // the pointer.
    std::map<std::pair<std::string, std::string>, const DeclaredEnumValue*> declared;
    for (const auto& row : kDeclaredEnumValues) {
        declared.emplace(std::pair{row.enum_name, row.value_name}, &row);
        // The size is part of the ABI, because enums are passed by value and written through
        // out-pointers.
        EXPECT_EQ(row.size, 4u) << row.enum_name << " is not a 32-bit enum";
    }
    // Enums and their values are JSON objects keyed by name, hence items(); interfaces and methods
    // are arrays whose elements carry a name field.
    for (const auto& [enum_name, description] : abi_.at("enums").items()) {
        for (const auto& [value_name, value] : description.at("values").items()) {
            const auto found = declared.find({enum_name, value_name});
            if (found == declared.end()) {
                ADD_FAILURE() << value_name << " is not declared";
                continue;
            }
            EXPECT_EQ(found->second->value, value.get<std::int64_t>()) << value_name;
            declared.erase(found);
        }
    }
    for (const auto& [key, row] : declared) {
        ADD_FAILURE() << key.second << " is declared but not in the table";
    }
}

// Sizes come from the table, while the field offsets are written out here. Equal sizes alone would
// not reveal two swapped colour bytes.
TEST_F(Webview2AbiTest, StructLayoutsMatch) {
    const auto& structs = abi_.at("structs");
    EXPECT_EQ(sizeof(EventRegistrationToken),
              structs.at("EventRegistrationToken").at("size_bytes").get<std::size_t>());
    EXPECT_EQ(sizeof(COREWEBVIEW2_COLOR),
              structs.at("COREWEBVIEW2_COLOR").at("size_bytes").get<std::size_t>());
    // Field order A, R, G, B.
    EXPECT_EQ(offsetof(COREWEBVIEW2_COLOR, A), 0u);
    EXPECT_EQ(offsetof(COREWEBVIEW2_COLOR, R), 1u);
    EXPECT_EQ(offsetof(COREWEBVIEW2_COLOR, G), 2u);
    EXPECT_EQ(offsetof(COREWEBVIEW2_COLOR, B), 3u);
}

}  // namespace
