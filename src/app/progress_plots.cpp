#include "app/progress_plots.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace tagalong {
namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kInk{40, 40, 48};
constexpr Rgb kGrid{225, 225, 232};
constexpr Rgb kBar{52, 120, 200};
constexpr Rgb kMark{214, 96, 40};
constexpr Rgb kFaint{150, 150, 160};

// 3x5 glyphs, a row per digit, bit 4 the left column.
struct Glyph {
  char c;
  std::string_view rows;
};
constexpr Glyph kFont[] = {
    {'0', "75557"}, {'1', "26227"}, {'2', "71747"}, {'3', "71717"}, {'4', "55711"}, {'5', "74717"}, {'6', "74757"},
    {'7', "71111"}, {'8', "75757"}, {'9', "75717"}, {'A', "25755"}, {'B', "65656"}, {'C', "34443"}, {'D', "65556"},
    {'E', "74647"}, {'F', "74644"}, {'G', "34553"}, {'H', "55755"}, {'I', "72227"}, {'J', "11152"}, {'K', "55655"},
    {'L', "44447"}, {'M', "57755"}, {'N', "65555"}, {'O', "25552"}, {'P', "65644"}, {'Q', "25563"}, {'R', "65655"},
    {'S', "34216"}, {'T', "72222"}, {'U', "55557"}, {'V', "55552"}, {'W', "55775"}, {'X', "55255"}, {'Y', "55222"},
    {'Z', "71247"}, {'-', "00700"}, {'.', "00002"}, {':', "02020"}, {'/', "11244"}, {'(', "12221"}, {')', "42224"},
    {'%', "51245"}, {',', "00024"}, {'+', "02720"}, {'=', "07070"}};

constexpr int kScale = 2;
constexpr int kAdvance = 4 * kScale;

class Canvas {
 public:
  Canvas(int width, int height) {
    picture_.width = width;
    picture_.height = height;
    picture_.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    Fill(0, 0, width, height, kPaper);
  }
  void Dot(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    uint8_t* p =
        &picture_.rgba[(static_cast<size_t>(y) * static_cast<size_t>(picture_.width) + static_cast<size_t>(x)) * 4];
    p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
  }
  void Fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::min(y0, y1); y < std::max(y0, y1); ++y)
      for (int x = std::min(x0, x1); x < std::max(x0, x1); ++x) Dot(x, y, c);
  }
  void Text(int x, int y, std::string_view text, Rgb c) {
    for (char ch : text) {
      const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      for (const Glyph& g : kFont)
        if (g.c == up)
          for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
              if ((g.rows[static_cast<size_t>(row)] - '0') & (4 >> col))
                Fill(x + col * kScale, y + row * kScale, x + (col + 1) * kScale, y + (row + 1) * kScale, c);
      x += kAdvance;
    }
  }
  static int TextWidth(std::string_view text) { return static_cast<int>(text.size()) * kAdvance; }
  tg::Picture Take() { return std::move(picture_); }

 private:
  tg::Picture picture_;
};

// A round step for about `ticks` divisions of `range`: 1, 2 or 5 times a power of ten.
double NiceStep(double range, int ticks) {
  const double raw = std::max(range, 1.0) / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  return 10.0 * power;
}

std::string Number(double v) {
  const long long n = std::llround(v);
  if (std::llabs(n) >= 1000000) return std::to_string(n / 1000000) + "M";
  if (std::llabs(n) >= 10000) return std::to_string(n / 1000) + "K";
  return std::to_string(n);
}

constexpr int kWidth = 960;
constexpr int kLeft = 90, kRightMargin = 24, kTop = 44, kBottom = 40;

// The game axis along the bottom of the plot area, numbered.
void GameAxis(Canvas& canvas, int x0, int x1, int yBase, int games) {
  canvas.Fill(x0, yBase, x1, yBase + 1, kInk);
  const double step = NiceStep(games, 10);
  for (double g = step; g <= games + 1e-9; g += step) {
    const int x = x0 + static_cast<int>(std::lround((g - 0.5) / games * (x1 - x0)));
    canvas.Fill(x, yBase, x + 1, yBase + 6, kInk);
    const std::string label = Number(g);
    canvas.Text(x - Canvas::TextWidth(label) / 2, yBase + 10, label, kInk);
  }
  canvas.Text(x1 - Canvas::TextWidth("GAME"), yBase + 24, "GAME", kInk);
}

}  // namespace

tg::Picture PerGameChart(const std::string& title, const std::vector<double>& values) {
  constexpr int kHeight = 420;
  Canvas canvas(kWidth, kHeight);
  canvas.Text(kLeft, 14, title, kInk);
  const int x0 = kLeft, x1 = kWidth - kRightMargin, y0 = kTop, y1 = kHeight - kBottom;
  const double top = std::max(1.0, values.empty() ? 1.0 : *std::max_element(values.begin(), values.end()));
  const double step = NiceStep(top, 6);
  const double ceiling = std::ceil(top / step) * step;
  auto yOf = [&](double v) { return y1 - static_cast<int>(std::lround(std::max(v, 0.0) / ceiling * (y1 - y0))); };
  for (double v = 0.0; v <= ceiling + 1e-9; v += step) {
    canvas.Fill(x0, yOf(v), x1, yOf(v) + 1, kGrid);
    const std::string label = Number(v);
    canvas.Text(x0 - 8 - Canvas::TextWidth(label), yOf(v) - 5, label, kInk);
  }
  const int games = std::max<int>(1, static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    // Each game gets at least a pixel's column; neighbours share one when there are more games than pixels.
    const int left = x0 + static_cast<int>(static_cast<double>(i) / games * (x1 - x0));
    const int right = std::max(left + 1, x0 + static_cast<int>(static_cast<double>(i + 1) / games * (x1 - x0)) - 1);
    canvas.Fill(left, yOf(values[i]), right, y1, kBar);
  }
  canvas.Fill(x0, y0, x0 + 1, y1, kInk);
  GameAxis(canvas, x0, x1, y1, games);
  return canvas.Take();
}

tg::Picture PurchaseTimeline(const std::string& title, const std::vector<BoughtAt>& items, int games) {
  constexpr int kRow = 26;
  const int height = kTop + kRow * static_cast<int>(items.size()) + kBottom + 10;
  Canvas canvas(kWidth, height);
  canvas.Text(16, 14, title, kInk);
  int nameWidth = 0;
  for (const BoughtAt& b : items) nameWidth = std::max(nameWidth, Canvas::TextWidth(b.item));
  const int x0 = 24 + nameWidth, x1 = kWidth - kRightMargin, yBase = height - kBottom;
  games = std::max(games, 1);
  for (size_t i = 0; i < items.size(); ++i) {
    const int y = kTop + kRow * static_cast<int>(i) + kRow / 2;
    canvas.Text(16, y - 5, items[i].item, kInk);
    canvas.Fill(x0, y, x1, y + 1, kGrid);
    if (items[i].game) {
      const int x = x0 + static_cast<int>(std::lround((*items[i].game - 0.5) / games * (x1 - x0)));
      canvas.Fill(x - 5, y - 5, x + 6, y + 6, kMark);
      const std::string label = std::to_string(*items[i].game);
      // Right of the mark, or left of it at the axis's end.
      const bool roomRight = x + 10 + Canvas::TextWidth(label) <= x1;
      canvas.Text(roomRight ? x + 10 : x - 9 - Canvas::TextWidth(label), y - 5, label, kInk);
    } else {
      canvas.Text(x1 - Canvas::TextWidth("NOT BOUGHT"), y - 5, "NOT BOUGHT", kFaint);
    }
  }
  GameAxis(canvas, x0, x1, yBase, games);
  return canvas.Take();
}

}  // namespace tagalong
