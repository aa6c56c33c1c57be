/*
 * Tells the second byte of a two-byte Enter from a key by remembering the CR or LF just before it.
 */
#include "dialogue/line_decoder.h"

namespace {

constexpr int nul = 0x00;
constexpr int lf  = 0x0A;
constexpr int cr  = 0x0D;

} // namespace

bool LineDecoder::starts_a_key(int byte)
{
        const bool partner =
            (open_line_end_ == cr && (byte == lf || byte == nul)) ||
            (open_line_end_ == lf && byte == cr);
        // A partner clears the mark, so CR LF CR LF is two Enters, as is CR CR.
        open_line_end_ = !partner && (byte == cr || byte == lf) ? byte : 0;
        return !partner;
}
