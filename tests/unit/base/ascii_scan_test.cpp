// The eight-bytes-at-a-time scan must find an offending byte wherever it sits: in any lane of a
// word or in the tail after the last whole word.
#include "base/ascii_scan.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fendrel::base {
namespace {

TEST(PrintableAsciiScan, FindsEveryRefusedByteInEveryPosition) {
    const char refused[] = {'\x00', '\x1F', '\x7F', '\x80', '\xFF', '"', '\\'};
    for (std::size_t size = 1; size <= 24; ++size) {
        const std::string clean(size, 'a');
        EXPECT_TRUE(is_printable_ascii_without(clean, '"', '\\')) << size;
        for (std::size_t at = 0; at < size; ++at) {
            for (char bad : refused) {
                std::string text = clean;
                text[at] = bad;
                EXPECT_FALSE(is_printable_ascii_without(text, '"', '\\'))
                    << "byte " << int(static_cast<unsigned char>(bad)) << " at " << at << " of "
                    << size;
            }
        }
    }
}

TEST(PrintableAsciiScan, AcceptsTheWholePrintableRangeAndOnlyRefusesWhatItIsTold) {
    std::string every;
    for (int byte = 0x20; byte <= 0x7E; ++byte) {
        every += static_cast<char>(byte);
    }
    EXPECT_TRUE(is_printable_ascii_without(every, '\x01', '\x01'));
    EXPECT_FALSE(is_printable_ascii_without(every, '"', '\x01'));
    EXPECT_FALSE(is_printable_ascii_without(every, '\x01', '~'));
    EXPECT_TRUE(is_printable_ascii_without("", '"', '\\'));
}

}  // namespace
}  // namespace fendrel::base
