// Record input shared by the data-file readers.
#include "data/datafile_input.hpp"

#include "data/data_model.hpp"
#include "platform/record_io.hpp"

namespace qv {

// Chooses between line and unformatted input by data_file_flags.ascii_flag, which therefore has to
// be set before the first record is read.
bool binary_read() { return !data_file_flags.ascii_flag; }

IoResult read_text_record(std::int32_t unit, char* field, std::size_t width)
{
    if (!binary_read()) {
        std::size_t length = 0;
        return read_record(unit, field, width, &length);
    }
    ReadStatement statement(unit, true);
    return statement.text(field, width);
}

}  // namespace qv
