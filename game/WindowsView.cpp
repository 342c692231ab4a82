/*
 * Draws the one window named by the scene state over the current screen. The state is only read,
 * through a const reference; text goes through the shared TGraph and pictures and fills through
 * the canvas. Draw picks one routine per window. The confirmations and the game menu lay the
 * "window_1" picture at (287, 277), then a title and a row of buttons. Most text gets a shadow:
 * the same string in black one pixel down and right, then in its colour on top. Hover highlighting
 * compares s_.HoverItem with item numbers that count from 1.
 */
#include "game/WindowsView.h"

#include "game/logic/Windows.h"

namespace zelkor::game {

namespace {

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kButton = 0xFF151515, kLabel = 0xFFF3BF00;

} // namespace

TWindowsView::TWindowsView(const TSceneState& state, TGraph& graph, TGfxCanvas& canvas)
    : s_(state), graph_(graph), canvas_(canvas) {}

void TWindowsView::Draw() {
    switch (s_.Window) {
    case OpenWindow::MainMenu: DrawMainMenu(); break;
    case OpenWindow::QuitConfirm: DrawQuitConfirm(); break;
    case OpenWindow::OptionsList: DrawOptions(); break;
    case OpenWindow::HelpBar: DrawHelpBar(); break;
    case OpenWindow::GameMenu: DrawGameMenu(); break;
    case OpenWindow::NewGameConfirm: DrawNewGameConfirm(); break;
    case OpenWindow::NoWindow: break;
    }
}

template <size_t N>
void TWindowsView::DrawButtons(const std::array<std::string_view, N>& labels, int left, int top, int width, int pitch) {
    // Counts from 1 so that i matches HoverItem. With the defaults, button 3 of a row at left 413
    // has its box at x 613 and its label at x 616.
    for (int i = 1; i <= int(N); ++i) {
        const int a = pitch * (i - 1);
        const bool hovered = s_.HoverItem == i;
        canvas_.FillRect(left + a, top, width, 30, hovered ? kWhite : kButton, fxSub);
        const std::string_view label = labels[size_t(i - 1)];
        graph_.Text(2, label, left + 4 + a, top + 4, kBlack, kBlack);
        const uint32_t color = hovered ? kWhite : kLabel;
        graph_.Text(2, label, left + 3 + a, top + 3, color, color);
    }
}

void TWindowsView::DrawMainMenu() {
    for (int i = 1; i <= int(kMainMenuItems.size()); ++i) {
        // Rows are 40 px apart from y 155, so item 3 sits at y 235. The main menu uses font 0 and
        // has no shadow.
        const int y = 155 + 40 * (i - 1);
        if (s_.HoverItem == i)
            graph_.Text(0, kMainMenuItems[size_t(i - 1)], 86, y, 0xFFFFFF00, 0xFFFFFF00);
        else
            graph_.Text(0, kMainMenuItems[size_t(i - 1)], 86, y, 0xFF00FF00, 0xFFFFFFFF);
    }
}

void TWindowsView::DrawQuitConfirm() {
    canvas_.Draw(graph_.Image("window_1"), 287, 277, 0, fxBlend);
    graph_.Text(2, kQuitTitle, 377, 349, kBlack, kBlack);
    graph_.Text(2, kQuitTitle, 376, 348, kWhite, kWhite);
    DrawButtons(kQuitItems, 413, 397);
}

void TWindowsView::DrawNewGameConfirm() {
    canvas_.Draw(graph_.Image("window_1"), 287, 277, 0, fxBlend);
    // Centred on x 512: a title 200 px wide starts at 512 - 100 = 412.
    const int x = 512 - RoundToEven(graph_.TextWidth(2, kNewGameTitle) / 2);
    graph_.Text(2, kNewGameTitle, x + 1, 349, kBlack, kBlack);
    graph_.Text(2, kNewGameTitle, x, 348, kWhite, kWhite);
    DrawButtons(kNewGameItems, 413, 397);
}

void TWindowsView::DrawOptions() {
    // Rows 1 to "Return" show their lines; below the rule, the page's lines
    // and "More Options" with the page. An empty row shows nothing.
    const int page = OptionsPage ? OptionsPage() : 1;
    // The page row always shows its fixed label. Any other row asks OptionLineAt which option
    // line, counted from 1, it holds on this page; 0 means the row is empty.
    auto label = [&](int row) -> std::string_view {
        if (row == kOptionPageItem) return kOptionPageLabel;
        const int line = OptionLineAt(row, page);
        return line != 0 ? kOptionLabels[size_t(line - 1)] : std::string_view{};
    };
    for (int i = 1; i <= kOptionPageItem; ++i) {
        const std::string_view text = label(i);
        if (text.empty()) continue;
        const int y = 155 + 40 * (i - 1);
        // A white copy one pixel lower is drawn first. A hovered row then covers it with a black
        // shadow and white text. Other rows draw dark text over it, so the white copy shows as an
        // edge.
        graph_.Text(2, text, 87, y + 1, kWhite, kWhite);
        if (s_.HoverItem == i) {
            graph_.Text(2, text, 87, y + 1, kBlack, kBlack);
            graph_.Text(2, text, 86, y, kWhite, kWhite);
        } else {
            graph_.Text(2, text, 86, y, 0xFF223322, 0xFF223322);
        }
    }
    // k counts from 0, so the box at y 152 + 40k lines up with row k + 1, whose text is at 155 +
    // 40k. The Return row and empty rows get no value box.
    for (int k = 0; k < kOptionPageItem; ++k) {
        const int row = k + 1, line = OptionLineAt(row, page);
        if (row == kOptionReturnItem || (line == 0 && row != kOptionPageItem)) continue;
        canvas_.FillRect(233, 152 + 40 * k, 120, 30, 0xFF252525, fxSub);
        // The page row shows its page; an option row shows its value at index line - 1.
        const std::string value =
            row == kOptionPageItem ? OptionPageText(page) : std::string(OptionValueText(s_.Options, line - 1));
        graph_.Text(2, value, 237, 156 + 40 * k, 0xFF888888, 0xFF888888);
        graph_.Text(2, value, 236, 155 + 40 * k, kWhite, kWhite);
    }
}

void TWindowsView::DrawHelpBar() { DrawButtons(kHelpBarItems, 711, 723); }

void TWindowsView::DrawGameMenu() {
    canvas_.Draw(graph_.Image("window_1"), 287, 277, 0, fxBlend);
    graph_.Text(2, kGameMenuTitle, 408, 349, kBlack, kBlack);
    graph_.Text(2, kGameMenuTitle, 407, 348, kWhite, kWhite);
    // After the end of a game: who won and why, centred above the title.
    if (const std::string result = ResultText(s_); !result.empty()) {
        // Centred like the titles, one row above them at y 318.
        const int x = 512 - RoundToEven(graph_.TextWidth(2, result) / 2);
        graph_.Text(2, result, x + 1, 319, kBlack, kBlack);
        graph_.Text(2, result, x, 318, 0xFF00FFFF, 0xFF00FFFF);
    }
    DrawButtons(kGameMenuItems, kGameMenuButtonsLeft, 397, kGameMenuButtonWidth, kGameMenuButtonPitch);
    // The player's record against the level, under the buttons, when kept.
    if (!s_.RecordText.empty()) {
        // Centred on x 512 below the buttons.
        const int x = 512 - RoundToEven(graph_.TextWidth(2, s_.RecordText) / 2);
        graph_.Text(2, s_.RecordText, x + 1, 432, kBlack, kBlack);
        graph_.Text(2, s_.RecordText, x, 431, 0xFFCCCCCC, 0xFFCCCCCC);
    }
}

} // namespace zelkor::game
