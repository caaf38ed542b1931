/*
 * Builds the cards a window shows over the picture, and the file names for its screenshots. Text
 * lines are gathered first and render_card then turns them into an ARGB image, using the same 8 x
 * 8 glyphs as the text screen. The quit question goes through the same renderer, and its click
 * areas are computed from the text layout. They therefore depend on render_card's one-cell margin
 * and must change together with it.
 */
#include "platform/present/window_extras.h"

#include <algorithm>
#include <array>

#include "platform/pc/host.h"

namespace pc::present {

namespace {

constexpr std::array<std::string_view, 7> kWindowLines = {
    "The window",
    "Alt+Enter   full screen on or off",
    "Ctrl+F10    catch or free the mouse",
    "Ctrl+F12    screenshot to the folder",
    "Ctrl+F1     this card",
    "",
    "Any key closes this card",
};

constexpr int kCell = 8;
constexpr Argb kCardBackground = 0xFF000080;
constexpr Argb kCardFrame = 0xFFAAAAAA;
constexpr Argb kCardText = 0xFFFFFFFF;
constexpr Argb kCardHeading = 0xFFFFFF55;

}  // namespace

std::vector<std::string> help_card_lines(std::span<const std::string_view> program_lines,
                                         std::span<const std::string_view> host_lines) {
    std::vector<std::string> lines(program_lines.begin(), program_lines.end());
    // The blank line separates the two groups and also makes render_card show the first host line
    // as a heading. Without program lines it is left out, so the card does not open with a gap.
    if (!lines.empty()) lines.emplace_back();
    lines.insert(lines.end(), host_lines.begin(), host_lines.end());
    return lines;
}

std::vector<std::string> help_card_lines(std::span<const std::string_view> program_lines) {
    return help_card_lines(program_lines, kWindowLines);
}

// One cell of room around the text, a frame line in the middle of it. A
// heading is a line that follows a blank one (or comes first).
CardImage render_card(const std::vector<std::string>& lines) {
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    CardImage card;
    // Two extra cells each way give the margin. Sizes count bytes, one glyph per byte, so a
    // multi-byte character would take several cells.
    card.w = static_cast<int>(longest + 2) * kCell;
    card.h = static_cast<int>(lines.size() + 2) * kCell;
    card.pixels.assign(static_cast<std::size_t>(card.w) * static_cast<std::size_t>(card.h), kCardBackground);
    auto at = [&](int x, int y) -> Argb& {
        return card
            .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(card.w) + static_cast<std::size_t>(x)];
    };
    // Half a cell, 4 pixels, puts the frame mid-margin: on a card 40 pixels high the lines are at
    // y = 4 and y = 35, clear of the text from 8 to 31.
    const int edge = kCell / 2;
    for (int x = edge; x < card.w - edge; ++x) at(x, edge) = at(x, card.h - 1 - edge) = kCardFrame;
    for (int y = edge; y < card.h - edge; ++y) at(edge, y) = at(card.w - 1 - edge, y) = kCardFrame;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const bool heading = row == 0 || lines[row - 1].empty();
        const Argb ink = heading ? kCardHeading : kCardText;
        for (std::size_t col = 0; col < lines[row].size(); ++col) {
            const auto& glyph = pc::text_glyph(static_cast<uint8_t>(lines[row][col]));
            const int x0 = static_cast<int>(col + 1) * kCell, y0 = static_cast<int>(row + 1) * kCell;
            for (int y = 0; y < kCell; ++y) {
                for (int x = 0; x < kCell; ++x) {
                    if (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) at(x0 + x, y0 + y) = ink;
                }
            }
        }
    }
    return card;
}

// "Q Quit" and "Esc Go back" on the last line, each a cell of room around
// it for the click.
QuestionCard quit_question_card(const std::string& question) {
    static const std::string kQuit = "Q  Quit", kGoBack = "Esc  Go back";
    // The 6 is one space at each end and at least 4 between the answers. They are 7 and 12
    // characters long, so the width is at least 25; a longer question widens the gap and keeps "Go
    // back" at the right.
    const std::size_t width = std::max<std::size_t>(question.size(), kQuit.size() + kGoBack.size() + 6);
    const std::size_t gap = width - kQuit.size() - kGoBack.size() - 2;
    const std::string answers = " " + kQuit + std::string(gap, ' ') + kGoBack + " ";
    QuestionCard card;
    // The blank second line makes the answers a heading too, so they share the question's colour.
    card.image = render_card({question, "", answers});
    const int row_y = 3 * kCell;  // the answers' line, below the frame's cell
    // The text begins one cell further right than its column in the string, so this starts a cell
    // before the Q: x from 8 to 79 around letters at 16 to 71. Half a cell above and below makes
    // it 16 pixels high, from y = 20 to 35.
    card.quit = {kCell, row_y - kCell / 2, static_cast<int>(kQuit.size() + 2) * kCell, 2 * kCell};
    // Index of the answer's first letter in the string, 1 + 7 + 4 = 12 at the smallest width. Used
    // as a cell number on the card, it already lies one cell left of the letter, which is the
    // margin wanted.
    const int go_back_column = static_cast<int>(1 + kQuit.size() + gap);
    card.go_back = {go_back_column * kCell, row_y - kCell / 2, static_cast<int>(kGoBack.size() + 2) * kCell, 2 * kCell};
    return card;
}

std::string shot_file_name(const std::tm& local_time, int attempt) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
    std::string name = std::string("drevin-shot-") + stamp;
    // The stamp is exact to the second, so a further attempt within it needs a suffix: attempt 2
    // adds "-2", the first adds nothing.
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".png";
}

}  // namespace pc::present
