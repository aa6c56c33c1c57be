// The key decoder over terminal input of any bytes. A 0xFF byte stands for
// a quiet moment, when the reader flushes; after a flush nothing is held,
// and every key is a BIOS code (scan code times 256 plus character).
#include "fuzz_check.h"
#include "platform/console/key_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
        platform::KeyDecoder decoder;
        std::size_t keys = 0;
        auto take_all    = [&] {
                while (decoder.has_key()) {
                        const int key = decoder.take_key();
                        FUZZ_CHECK(key >= 0 && key <= 0xFFFF);
                        ++keys;
                }
        };
        for (std::size_t i = 0; i < size; ++i) {
                if (data[i] == 0xFF) {
                        decoder.flush();
                        FUZZ_CHECK(!decoder.incomplete());
                } else {
                        decoder.feed(data[i]);
                }
                take_all();
        }
        decoder.flush();
        FUZZ_CHECK(!decoder.incomplete());
        take_all();
        // A byte gives at most two keys (a held Esc and its own), a flush one.
        FUZZ_CHECK(keys <= 2 * size + 1);
        return 0;
}
