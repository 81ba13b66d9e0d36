#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "box_texts.h"
#include "prefixed_payload.h"
#include "failure.h"

using qualden::ErrorKind;
using qualden::PrefixedPayload;

namespace {

// A prefix and payload in one allocation of exactly their size: no terminator
// follows, so a read past the prefixed length is an out-of-bounds read.
class Prefixed {
public:
    Prefixed(std::int32_t prefix, const std::string& payload)
        : bytes_(std::make_unique<unsigned char[]>(sizeof prefix + payload.size())) {
        std::memcpy(bytes_.get(), &prefix, sizeof prefix);
        std::memcpy(bytes_.get() + sizeof prefix, payload.data(), payload.size());
    }
    // The block belongs to this object, so a view read through this pointer is valid only while
    // the Prefixed lives.
    const void* payload() const { return bytes_.get() + sizeof(std::int32_t); }

private:
    std::unique_ptr<unsigned char[]> bytes_;
};

std::string Text(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

TEST(PrefixedPayload, TheLengthComesFromThePrefixAlone) {
    struct Row {
        std::int32_t prefix;
        std::string payload;
        std::string wanted;
    };
    const Row rows[] = {
        {4, std::string("AB\0C", 4), std::string("AB\0C", 4)},
        {1, "x", "x"},
        {3, std::string("\0\0\0", 3), std::string("\0\0\0", 3)},
        {18, BOX_PASSED_IN_TEXT_936, BOX_PASSED_IN_TEXT_936},
        {2, "abcdef", "ab"},  // the rest is not the payload's
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Prefixed prefixed(rows[i].prefix, rows[i].payload);
        const auto read = PrefixedPayload(prefixed.payload());
        ASSERT_TRUE(read) << "row " << i;
        const auto bytes = *read;
        EXPECT_EQ(static_cast<const void*>(bytes.data()), prefixed.payload()) << "row " << i;
        EXPECT_EQ(Text(bytes), rows[i].wanted) << "row " << i;
    }
}

TEST(PrefixedPayload, NullIsTheEmptyPayload) {
    const auto read = PrefixedPayload(nullptr);
    ASSERT_TRUE(read);
    EXPECT_TRUE((*read).empty());
}

TEST(PrefixedPayload, FailsForBadPrefixesAndAddresses) {
    struct Row {
        const char* what;
        std::optional<std::int32_t> prefix;
        std::uintptr_t address;
        ErrorKind kind;
    };
    // The kind changes between two neighbouring prefixes: INT32_MIN + 1 is still out of range,
    // INT32_MIN is an overflow. Addresses 1 and 3 are smaller than the four-byte prefix, so
    // stepping back from them would pass below zero.
    const Row rows[] = {
        {"prefix 0", 0, 0, ErrorKind::IndexOutOfRange},
        {"prefix -1", -1, 0, ErrorKind::IndexOutOfRange},
        {"prefix INT32_MIN + 1", INT32_MIN + 1, 0, ErrorKind::IndexOutOfRange},
        {"prefix INT32_MIN", INT32_MIN, 0, ErrorKind::Overflow},
        {"address 1", std::nullopt, 1, ErrorKind::Overflow},
        {"address 3", std::nullopt, 3, ErrorKind::Overflow},
    };
    for (const auto& row : rows) {
        const Prefixed prefixed(row.prefix.value_or(0), "");
        // Rows without a prefix pass the raw address; their Prefixed, built with 0, goes unused.
        const void* payload = row.prefix ? prefixed.payload() : reinterpret_cast<const void*>(row.address);
        const auto read = PrefixedPayload(payload);
        ASSERT_FALSE(read) << row.what << " returned";
        EXPECT_EQ(read.failure().kind, row.kind) << row.what;
    }
}
