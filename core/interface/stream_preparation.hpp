// Extensive properties of the input streams, each at its own temperature and pressure.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

// Modes of prepare_streams.
enum class StreamEvaluation { incoming_totals, one_stream };
// All streams, as the incoming totals.
inline constexpr StreamEvaluation kIncomingStreams = StreamEvaluation::incoming_totals;
// One property of one stream.
inline constexpr StreamEvaluation kOneStream = StreamEvaluation::one_stream;

// Mode kIncomingStreams (before every calculation; name and option unused): with stream amounts
// as the input and stream properties switched on, sums Cp, H, S, G and V of all streams into the
// incoming totals of SystemTotals and the stream of each condition into its stream values.
// Mode kOneStream: *value := property `option` (CP, H, S, G, V) of stream `name` in the user's
// energy or volume unit. Results of the last calculation are left as they were, unless a phase
// of pair quadruplets needed an equilibrium of its own: then they are marked invalid. Errors
// 202, 201, 203 and 700 + n of such an inner equilibrium (the first one met; the restore is
// finished before it is returned).
void prepare_streams(StreamEvaluation mode, std::string_view name, std::string_view option, double* value,
                     std::int32_t* info);

// Slot of the stream of this name (150 characters, blank-padded), 0 when none has it.
[[nodiscard]] std::int32_t find_stream(std::string_view name);

// Error 202 with the name up to its first blank after its first character.
void refuse_unknown_stream(std::string_view name, std::int32_t* info);

}  // namespace qv
