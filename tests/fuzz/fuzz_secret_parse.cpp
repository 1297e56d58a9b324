// libFuzzer target for the secret text parser. Any input must parse or be
// refused without a memory fault; an accepted text must come back as the same
// symbols from both printed forms, and those symbols must pass the checks
// again and decipher into fields of their kind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/linked/quarnel_linked.h"

namespace ql = quarnel_linked;

static void require(bool condition) {
    if (!condition) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parser takes C text; a NUL inside the input simply ends it early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> symbols;
    std::string message;
    if (!ql::parse(text.c_str(), symbols, message)) {
        require(!message.empty());
        require(symbols.empty());
        return 0;
    }
    require(symbols.size() == ql::GAME_SECRET_SYMBOLS || symbols.size() == ql::RING_SECRET_SYMBOLS);
    require(ql::check_symbols(symbols, message));

    for (const std::string& form : {ql::format_words(symbols), ql::format_glyphs(symbols)}) {
        std::vector<uint8_t> again;
        require(ql::parse(form.c_str(), again, message));
        require(again == symbols);
    }

    const std::vector<uint8_t> plain = ql::decipher(symbols);
    require(ql::decipher(plain) == symbols);
    ql::Game game{};
    int game_id = 0;
    uint64_t rings = 0;
    if (symbols.size() == ql::GAME_SECRET_SYMBOLS)
        require(ql::read_game(plain, game) && game.game_id >= 0 && game.game_id <= 32767);
    else
        require(ql::read_ring(plain, game_id, rings) && game_id >= 0 && game_id <= 32767);
    return 0;
}
