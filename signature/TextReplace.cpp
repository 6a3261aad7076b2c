#include "signature/TextReplace.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "core/Text.h"

namespace nimbrel {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Placeholders are mostly written as the list spells them.
    return a == b || SameTextIgnoringCase(a, b);
}

// Finds `find`, letter case ignored, from `from` on. Signatures are mostly
// text without placeholders, so the scan jumps between occurrences of the
// first character (both cases) with memchr-backed find.
class CaseFoldSearch {
  public:
    CaseFoldSearch(std::string_view text, std::string_view find) : m_text(text), m_find(find) {
        m_lower = AsciiLower(find.front());
        m_upper = AsciiUpper(m_lower);
        m_nextLower = text.find(m_lower);
        m_nextUpper = text.find(m_upper);
    }

    std::size_t Next(std::size_t from) {
        while (from + m_find.size() <= m_text.size()) {
            const std::size_t at =
                std::min(Advance(m_nextLower, m_lower, from), Advance(m_nextUpper, m_upper, from));
            if (at == std::string_view::npos || at + m_find.size() > m_text.size())
                return std::string_view::npos;
            if (EqualsIgnoreCase(m_text.substr(at + 1, m_find.size() - 1), m_find.substr(1)))
                return at;
            from = at + 1;
        }
        return std::string_view::npos;
    }

  private:
    // Each cached position only moves forward, so the text is scanned once
    // per letter case however often the first character occurs.
    std::size_t Advance(std::size_t& cached, char c, std::size_t from) {
        if (cached != std::string_view::npos && cached < from)
            cached = m_text.find(c, from);
        return cached;
    }

    std::string_view m_text;
    std::string_view m_find;
    char m_lower;
    char m_upper;
    std::size_t m_nextLower;
    std::size_t m_nextUpper;
};

bool IsPercentDelimited(std::string_view find) {
    return find.size() >= 2 && find.front() == '%' && find.back() == '%' &&
           find.substr(1, find.size() - 2).find('%') == std::string_view::npos;
}

const Replacement* PairFor(std::string_view token, std::span<const Replacement> pairs) {
    for (const Replacement& pair : pairs)
        if (pair.Find.size() == token.size() && EqualsIgnoreCase(token, pair.Find))
            return &pair;
    return nullptr;
}

// The placeholders by length and first letter: most '%' in a template open
// none, and are turned away without a comparison.
class PlaceholderIndex {
  public:
    explicit PlaceholderIndex(std::span<const Replacement> pairs) : m_pairs(pairs) {
        if (pairs.size() > kMaxIndexed)
            return;
        for (std::size_t i = 0; i < pairs.size(); ++i)
            m_candidates[Key(pairs[i].Find)] |= std::uint64_t{1} << i;
    }

    // The first pair, in list order, whose placeholder the token is.
    const Replacement* Find(std::string_view token) const {
        if (m_pairs.size() > kMaxIndexed)
            return PairFor(token, m_pairs);
        for (std::uint64_t left = m_candidates[Key(token)]; left != 0; left &= left - 1) {
            const Replacement& pair = m_pairs[static_cast<std::size_t>(std::countr_zero(left))];
            if (pair.Find.size() == token.size() && EqualsIgnoreCase(token, pair.Find))
                return &pair;
        }
        return nullptr;
    }

  private:
    static constexpr std::size_t kMaxIndexed = 64;

    // Length, first and last letter: placeholders that differ only in a
    // number at the end, as the personal lines do, land apart. Tokens and
    // placeholders are at least "%%", two characters long.
    static std::size_t Key(std::string_view token) {
        const auto first = static_cast<unsigned char>(AsciiLower(token[1]));
        const auto last = static_cast<unsigned char>(AsciiLower(token[token.size() - 2]));
        return (token.size() * 31 + first * 7 + last) & 255;
    }

    std::span<const Replacement> m_pairs;
    std::array<std::uint64_t, 256> m_candidates{};
};

// Adds where each '%' of the text from `from` on stands, eight bytes at a
// time: a template holds one every few words, too many for a memchr each.
void FindPercentSigns(std::string_view text, std::size_t from, std::vector<std::size_t>& at) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kPercents = 0x0101010101010101ull * '%';
    std::size_t i = from;
    for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        const std::uint64_t x = word ^ kPercents;
        // The high bit of each byte that was a '%', and of no other.
        for (std::uint64_t hits = ~(((x & kLow7) + kLow7) | x | kLow7); hits != 0; hits &= hits - 1)
            at.push_back(i + static_cast<std::size_t>(std::countr_zero(hits)) / 8);
    }
    for (; i < text.size(); ++i)
        if (text[i] == '%')
            at.push_back(i);
}

// The placeholder from the '%' signs[k] to the next one, if it is one.
const Replacement* PairAt(std::string_view text, std::span<const std::size_t> signs, std::size_t k,
                          const PlaceholderIndex& pairs) {
    if (k + 1 >= signs.size())
        return nullptr;
    return pairs.Find(text.substr(signs[k], signs[k + 1] - signs[k] + 1));
}

bool HoldsPlaceholder(std::string_view text, std::span<const std::size_t> signs,
                      const PlaceholderIndex& pairs) {
    for (std::size_t k = 0; k + 1 < signs.size(); ++k)
        if (PairAt(text, signs, k, pairs))
            return true;
    return false;
}

// One left-to-right pass over placeholders of the form %NAME%. It gives what
// the passes in turn give unless an unsealed value holds a '%', two
// placeholders share a '%', or inserting a value may form a placeholder:
// then it answers nothing.
std::optional<std::string> ReplaceInOnePass(std::string_view text, std::span<const std::size_t> signs,
                                            std::span<const Replacement> list) {
    for (const Replacement& pair : list)
        if (!IsPercentDelimited(pair.Find) || (!pair.Sealed && pair.With.find('%') != std::string_view::npos))
            return std::nullopt;
    const PlaceholderIndex pairs(list);
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    // Only the text's '%' that stay can open a placeholder: unsealed values
    // hold none, and no pair looks inside a sealed one.
    std::vector<std::size_t> signsLeft;
    std::size_t from = 0;
    std::size_t k = 0;
    while (k < signs.size()) {
        const Replacement* pair = PairAt(text, signs, k, pairs);
        if (!pair) {
            signsLeft.push_back(out.size() + signs[k] - from);
            ++k;
            continue;
        }
        if (PairAt(text, signs, k + 1, pairs))
            return std::nullopt;
        out.append(text.substr(from, signs[k] - from)).append(pair->With);
        from = signs[k + 1] + 1;
        k += 2;
    }
    out.append(text.substr(from));
    // Also where a sealed value stands between the two '%': the pairs in
    // turn decide whether it keeps them apart.
    if (HoldsPlaceholder(out, signsLeft, pairs))
        return std::nullopt;
    return out;
}

// A run of the text as the pairs in turn leave it: a sealed value, which no
// later pair searches, or text that the next pair searches.
struct Piece {
    std::string Text;
    bool Sealed;
};

void AddPiece(std::vector<Piece>& pieces, std::string_view text, bool sealed) {
    if (!sealed && !pieces.empty() && !pieces.back().Sealed)
        pieces.back().Text.append(text);
    else if (sealed || !text.empty())
        pieces.push_back({std::string(text), sealed});
}

// One pair over every searchable piece; next to each other they are one
// text, so a placeholder may span the template and an unsealed value.
std::vector<Piece> ReplaceInPieces(std::vector<Piece> pieces, const Replacement& pair) {
    std::vector<Piece> out;
    out.reserve(pieces.size() + 2);
    for (Piece& piece : pieces) {
        if (piece.Sealed) {
            out.push_back(std::move(piece));
            continue;
        }
        CaseFoldSearch search(piece.Text, pair.Find);
        const std::string_view text = piece.Text;
        std::size_t from = 0;
        for (std::size_t at = search.Next(0); at != std::string_view::npos; at = search.Next(from)) {
            AddPiece(out, text.substr(from, at - from), false);
            AddPiece(out, pair.With, pair.Sealed);
            from = at + pair.Find.size();
        }
        AddPiece(out, text.substr(from), false);
    }
    return out;
}

// The pairs in turn, each over the text the earlier ones left, sealed
// values excepted.
std::string ReplaceInTurn(std::string text, std::span<const Replacement> pairs) {
    std::vector<Piece> pieces;
    pieces.push_back({std::move(text), false});
    for (const Replacement& pair : pairs)
        if (!pair.Find.empty())
            pieces = ReplaceInPieces(std::move(pieces), pair);
    std::string out;
    for (const Piece& piece : pieces)
        out.append(piece.Text);
    return out;
}

} // namespace

PlaceholderText::PlaceholderText(std::string text) : m_text(std::move(text)) {
    m_signs.reserve(m_text.size() / 16);
    FindPercentSigns(m_text, 0, m_signs);
}

void PlaceholderText::Append(std::string_view more) {
    const std::size_t from = m_text.size();
    m_text.append(more);
    FindPercentSigns(m_text, from, m_signs);
}

bool PlaceholderText::Contains(std::string_view placeholder) const {
    const std::string_view text = m_text;
    return std::any_of(m_signs.begin(), m_signs.end(),
                       [&](std::size_t at) { return text.substr(at, placeholder.size()) == placeholder; });
}

std::string PlaceholderText::ReplaceAllInTurn(std::span<const Replacement> pairs) const {
    if (std::optional<std::string> once = ReplaceInOnePass(m_text, m_signs, pairs))
        return std::move(*once);
    return ReplaceInTurn(m_text, pairs);
}

std::string ReplaceAllInTurnIgnoreCase(std::string_view text, std::span<const Replacement> pairs) {
    return PlaceholderText(std::string(text)).ReplaceAllInTurn(pairs);
}

void ReplaceInLines(std::vector<std::string>& lines, std::string_view find, std::string_view replacement) {
    for (std::string& line : lines)
        line = ReplaceAll(line, find, replacement);
}

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view find, std::string_view replacement) {
    if (find.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    CaseFoldSearch search(text, find);
    std::size_t from = 0;
    for (std::size_t at = search.Next(0); at != std::string_view::npos; at = search.Next(from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + find.size();
    }
    out.append(text.substr(from));
    return out;
}

} // namespace nimbrel
