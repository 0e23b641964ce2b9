// Test-only writer of binary data-files.
#include "binary_datafile_writer.hpp"

#include <cstring>
#include <fstream>

namespace qv::testing {
namespace {

void append_little_endian(std::vector<unsigned char>* out, std::uint64_t bits, int bytes)
{
    // Shifting fixes the byte order whatever the host's: 0x0102 in 4 bytes becomes 02 01 00 00.
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<unsigned char>((bits >> (8 * i)) & 0xFF));
}

}  // namespace

BinaryDataFileWriter& BinaryDataFileWriter::text(std::string_view value, std::size_t width)
{
    // A short value is padded with blanks and a long one cut, so the field always takes exactly
    // `width` bytes.
    for (std::size_t i = 0; i < width; ++i) current_.push_back(static_cast<unsigned char>(i < value.size() ? value[i] : ' '));
    return *this;
}

BinaryDataFileWriter& BinaryDataFileWriter::integer(std::int32_t value)
{
    // The unsigned cast keeps the two's complement bits, so -1 is written as FF FF FF FF.
    append_little_endian(&current_, static_cast<std::uint32_t>(value), 4);
    return *this;
}

BinaryDataFileWriter& BinaryDataFileWriter::real(double value)
{
    std::uint64_t bits = 0;
    // Copies the bit pattern unchanged; a cast would convert the number instead.
    std::memcpy(&bits, &value, sizeof bits);
    append_little_endian(&current_, bits, 8);
    return *this;
}

void BinaryDataFileWriter::end_record()
{
    records_.push_back(current_);
    current_.clear();
}

void BinaryDataFileWriter::integers(std::initializer_list<std::int32_t> values)
{
    // Items already pending in current_ would become the start of this record.
    for (std::int32_t v : values) integer(v);
    end_record();
}

void BinaryDataFileWriter::reals(std::initializer_list<double> values)
{
    for (double v : values) real(v);
    end_record();
}

void BinaryDataFileWriter::text_record(std::string_view value, std::size_t width)
{
    text(value, width);
    end_record();
}

// Only closed records are written; items still pending in current_ are left out.
bool BinaryDataFileWriter::save(const std::string& path, std::size_t drop_bytes) const
{
    std::vector<unsigned char> bytes;
    for (const auto& record : records_) {
        append_little_endian(&bytes, record.size(), 4);
        bytes.insert(bytes.end(), record.begin(), record.end());
        append_little_endian(&bytes, record.size(), 4);
    }
    // The comparison keeps the unsigned subtraction from wrapping; dropping more bytes than exist
    // gives an empty file.
    bytes.resize(bytes.size() > drop_bytes ? bytes.size() - drop_bytes : 0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace qv::testing
