/*
 * Plays whole games headless through the game's own scene and buttons, and reports how the
 * progress goes. SimulateMain parses the arguments and calls RunSimulation, which locks the data
 * directory, builds one Player, calls Start once and then Play for each game. Player learns
 * amounts from the texts in the scene and acts by pressing buttons, running frames while it waits.
 * Each finished game gives a GameRow, and the report functions work from those rows. A Stop ends
 * the run early but still leaves a report, while a SimulateError goes up to SimulateMain.
 */
#include "app/simulate.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <variant>

#include "app/ads_config.h"
#include "app/autopilot.h"
#include "app/player_bot.h"
#include "app/progress_plots.h"
#include "app/settings.h"
#include "app/startup_run.h"
#include "menu/buttons_scripts.h"
#include "persistence/progress_keys.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/quote.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/services/ads_client.h"
#include "platform/services/data_dir.h"
#include "platform/services/haptics.h"
#include "platform/services/recording_browser.h"
#include "platform/services/scripted_http_client.h"
#include "platform/services/sqlite_prefs_storage.h"
#include "platform/ui/png_write.h"
#include "platform/ui/ui.h"
#include "scene/follower_count.h"
#include "scene/low_poly_city_demo.h"

namespace tagalong {
namespace {

// Each frame advances the game by this same step however long it takes to compute, which is what
// lets a run go faster than real time.
constexpr float kDt = 1.0f / 60.0f;
// Far longer than anything on the way takes; reaching one means the bot is stuck, not slow.
constexpr double kStepLimitSeconds = 40.0;
// Limits a single round, counted in frame steps by PlayRound: 1200 seconds are 72,000 frames.
constexpr double kGameLimitSeconds = 20.0 * 60.0;
// Small enough that ParseSimulateArgs can narrow the parsed number to int without loss.
constexpr int kMaxGames = 1000000;
constexpr int kReportEvery = 25;
// How long a person looks at a prize or a panel before pressing on.
constexpr double kLookSeconds = 1.0;
// The least time between two presses of a person's finger.
constexpr double kPressGapSeconds = 0.3;

// Why a run stops before its last game.
struct Stop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An amount as the screen writes it: the digits, whatever groups them, with an optional minus.
std::optional<int64_t> Amount(const std::string& text) {
  // Characters other than digits are skipped, so "1 250" and "1,250" both give 1250. A decimal
  // point is skipped as well, and "1.5" would read as 15, so this suits whole amounts only.
  int64_t value = 0;
  bool any = false, negative = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
      // Tested after each digit, so value is at most 2^40 when it is next multiplied by ten and
      // cannot overflow.
      if (value > (int64_t{1} << 40)) return std::nullopt;
    } else if (c == '-' && !any) {
      // A minus counts only before the first digit: "-20" is -20, but "20-5" reads as 205.
      negative = true;
    }
  }
  // Text without a digit is told apart from a shown zero, so callers can treat a blank label as an
  // error.
  if (!any) return std::nullopt;
  return negative ? -value : value;
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : separator) + s;
  return out;
}

// Something the shop or the menu sells, with where it is shown.
struct Offer {
  // Tells Spend whether the shop has to be open or closed for the press, and lets the reports
  // leave out the menu's upgrades.
  enum class Where { Menu, LooksTab, BonusesTab } where;
  std::string name;
  std::string buy;              // the button that buys it
  std::string wear;             // looks: the button that wears it once owned
  bool creditsInstead = false;  // the price is a threshold: buying puts coins in
};

// Looks and bonuses come from the game's own tables, so an entry added there is bought and
// reported without a change here. The order matters to Spend, which takes the earlier of two
// offers that cost the same.
std::vector<Offer> Catalogue() {
  std::vector<Offer> offers = {
      {Offer::Where::Menu, "Multiplier", "Canvas/MenuPanel/UpgradePanel0", "", false},
      {Offer::Where::Menu, "Time", "Canvas/MenuPanel/UpgradePanel1", "", false},
  };
  for (const LookEntry& look : kLooks) {
    // A look without a priceKey gets no offer, so the run does not try to buy it.
    if (!look.priceKey) continue;
    // The path must match the scene's object names. For index 2, when it is not the rare look, the
    // card is "Canvas/ShopPanel/LooksTab/LookCard2"; the rare one sits one level deeper.
    const std::string card = std::string("Canvas/ShopPanel/LooksTab/") +
                             (look.index == kRareLook ? "RareCardFrame/" : "") + "LookCard" +
                             std::to_string(look.index);
    offers.push_back({Offer::Where::LooksTab, std::string(look.name), card + "/Buy", card + "/Wear", false});
  }
  // The bonus with the last index is the one that pays coins, hence the flag from the index test.
  // The empty wear name tells Spend that there is nothing to put on.
  for (const BonusEntry& bonus : kBonuses)
    offers.push_back({Offer::Where::BonusesTab, std::string(bonus.name),
                      "Canvas/ShopPanel/BonusesTab/BonusCard_" + std::string(bonus.name) + "/Buy", "",
                      bonus.index == kBonusCount - 1});
  return offers;
}

// The simulated player: one engine, one scene, the whole run.
class Player {
 public:
  // Progress is kept in a database under dataDir, so a later run with the same directory carries
  // on from it.
  Player(const SimulateOptions& options, const std::filesystem::path& dataDir)
      : options_(options),
        prefs_(dataDir / "progress.db"),
        ads_(AdsConfigFor(settings_), nullptr, &browser_),
        engine_(tg::Services{&prefs_, &http_, &browser_, &ads_, &audio_, &haptics_}, options.seed),
        modules_(engine_),
        catalogue_(Catalogue()) {
    // The controller's statics outlive a scene and a Player, so they are cleared before the first
    // load can read what an earlier run left.
    ButtonsScripts::ResetStatics();
    // The engine needs the ads client's address to be built, so the link back to the engine can
    // only be made afterwards.
    ads_.Attach(engine_);
    RegisterLowPolyCityDemo(engine_.scenes(), settings_);
    engine_.scenes().Load(kCityScene);
  }
  ~Player() {
    // Done here, while the services the engine points to still exist. The statics are cleared
    // after it, so nothing set during shutdown stays behind.
    engine_.Shutdown();
    ButtonsScripts::ResetStatics();
  }

  int64_t Start() {
    if (!RunUntil([&] { return StartupSettled(engine_); })) throw Stop("start-up did not come to rest");
    // The panel has to be accepted before the menu can come. Passing false to AwaitMenu takes the
    // menu whether or not accepting it loads a scene.
    if (Shown("Canvas/GDPRPanel")) {
      const auto loads = engine_.scenes().loadsDone();
      Press("AcceptButton");
      AwaitMenu(loads, false);
    }
    // Also covers a start without the panel: it checks that the menu is up before the wallet is
    // read.
    AwaitMenu(engine_.scenes().loadsDone(), false);
    return ShownAmount("Canvas/MenuPanel/MenuBalance/MenuMoney");
  }

  // The steps depend on each other's end state: PlayRound starts at the menu and ends at the lose
  // panel, Result brings the menu back, and MenuVisit leaves it with the shop closed. A Stop in
  // any of them drops the row, so the report holds finished games only.
  GameRow Play(int game) {
    GameRow row;
    row.game = game;
    PlayRound(row);
    Result(row);
    MenuVisit(row);
    row.walletAfter = ShownAmount("Canvas/MenuPanel/MenuBalance/MenuMoney");
    row.minutesAfter = engine_.time().realTime / 60.0;
    if (engine_.failures() > 0) throw Stop("the game failed: " + engine_.lastFailure());
    // The doubles' logs would only grow over a long run.
    audio_.Clear();
    return row;
  }

 private:
  ButtonsScripts& Controller() {
    ButtonsScripts* c = engine_.scene() ? FindController(*engine_.scene()) : nullptr;
    if (!c) throw Stop("no scene is loaded");
    return *c;
  }
  // A scene load brings new objects, so they are looked up by path when needed and not kept from
  // game to game.
  tg::GameObject* Find(const std::string& path) { return engine_.scene() ? engine_.scene()->Find(path) : nullptr; }
  // A missing object counts as not shown, so optional panels and buttons can be probed without a
  // separate test.
  bool Shown(const std::string& path) {
    tg::GameObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  // The text an element shows, its own or its "Text" child's.
  std::string TextOf(const std::string& path) {
    tg::GameObject* o = Find(path);
    tg::Text* text = o ? o->GetComponent<tg::Text>() : nullptr;
    if (!text && o)
      if (tg::GameObject* label = Find(path + "/Text")) text = label->GetComponent<tg::Text>();
    if (!text) throw Stop("no text " + tg::Quoted(path));
    return text->text;
  }
  int64_t ShownAmount(const std::string& path) {
    const std::string text = TextOf(path);
    const std::optional<int64_t> amount = Amount(text);
    // Stopping here keeps an empty or changed label from entering the report as zero.
    if (!amount) throw Stop(tg::Quoted(path) + " shows no amount: " + tg::Quoted(text));
    return *amount;
  }

  // Requests are answered before the frame runs, so one made in this frame gets its answer at the
  // start of the next. answered_ moves past each request, which therefore gets a single response.
  void Frame() {
    // The connectivity check always finds the network.
    for (; answered_ < http_.requests().size(); ++answered_) http_.Respond(answered_, 200, "");
    engine_.RunFrame(kDt);
  }
  // The limit is in the engine's time, not the wall clock. A condition that already holds costs no
  // frame, and the last test after the loop counts one met by the final frame.
  bool RunUntil(const std::function<bool()>& done, double seconds = kStepLimitSeconds) {
    const double until = engine_.time().realTime + seconds;
    while (engine_.time().realTime < until) {
      // Returns at the first true and does not ask again. Press relies on this, because its
      // condition is the press itself and must not succeed twice.
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void Idle(double seconds) {
    RunUntil([] { return false; }, seconds);
  }
  // Presses as a person does: a moment after the last press, and as soon as the button can be
  // pressed (after the clip that brings it in).
  void Press(const std::string& button, double seconds = 5.0) {
    Idle(kPressGapSeconds);
    std::string why;
    // Tries the press before each frame until it is taken. If time runs out, why holds the reason
    // for the last refusal.
    if (!RunUntil([&] { return PressButton(engine_, button, &why); }, seconds)) throw Stop("cannot press: " + why);
  }
  // After a load was asked for: the new scene's menu, once start-up has come to rest there.
  void AwaitMenu(int loadsBefore, bool mustReload = true) {
    // loadsBefore must be read before the press or ad that causes the load. Otherwise the old
    // scene, itself already at rest, could pass for the new one. With 3 loads before, the wait
    // ends only once loadsDone reaches 4 and start-up has settled.
    const bool rested = RunUntil(
        [&] { return (!mustReload || engine_.scenes().loadsDone() > loadsBefore) && StartupSettled(engine_); });
    if (!rested) throw Stop("the menu did not come back");
    // Coming to rest does not mean that the menu is up: Start meets the consent panel in the same
    // settled state.
    if (!Shown("Canvas/MenuPanel")) throw Stop("start-up came to rest without the menu");
    // The menu comes in with its clips; a person looks before pressing.
    Idle(kLookSeconds);
  }
  // Watches the ad on screen to the end of its countdown and closes it.
  void WatchAd(const char* what) {
    tg::AdOnScreen ad;
    // The one time limit covers both the wait for the ad to appear and its countdown.
    const bool watched = RunUntil([&] { return ads_.onScreen(ad) && ad.countdownOver && ad.closable; });
    if (!watched) throw Stop(std::string("the ") + what + " was not watched to its end");
    if (!ads_.Close()) throw Stop(std::string("the ") + what + " cannot be closed");
    // Gives the game a frame to act on the closing, since Result reads the earnings right after
    // this returns.
    Frame();
  }

  void PlayRound(GameRow& row) {
    Press("PlayButton");
    // The grow mode's button takes a press once four looks are owned; until then its cover takes it.
    if (!RunUntil([&] { return Shown("Canvas/ModePanel"); }, 2.0)) throw Stop("the mode panel did not open");
    Idle(kPressGapSeconds);
    // Tried once and directly, because a refusal is a normal answer here and means the first mode.
    // Press would wait five seconds and then end the run.
    const bool grow = PressButton(engine_, "SecondModeButton");
    if (!grow) Press("FirstModeButton");
    row.growMode = grow;
    if (!RunUntil([] { return ButtonsScripts::StartGame; })) throw Stop("the game did not start");
    auto* counter = Find("Canvas/GamePanel/FollowerCount");
    FollowerCount* met = counter ? counter->GetComponent<FollowerCount>() : nullptr;
    // The two bots are held by value and share no base class; std::visit calls Steer and Release
    // on whichever is there. The player bot is new for each round and seeded with the run's seed
    // plus the game number, so seed 1 gives game 3 the seed 4. Rounds differ but can be repeated.
    std::variant<PlayerBot, Autopilot> bot =
        options_.playerBot ? std::variant<PlayerBot, Autopilot>(PlayerBot(
                                 {.aspect = 540.0f / 960.0f, .seed = static_cast<uint32_t>(options_.seed + row.game)}))
                           : std::variant<PlayerBot, Autopilot>(Autopilot{});
    // This panel coming up is what ends the round.
    tg::GameObject* lose = Controller().LosePanel;
    for (double t = 0.0; !lose->activeInHierarchy(); t += kDt) {
      if (t > kGameLimitSeconds) throw Stop("the game did not end");
      // Steering comes before the frame, so the frame runs with this step's input.
      std::visit([&](auto& b) { b.Steer(engine_); }, bot);
      Frame();
      // When the text has no number in a frame, the last count read is kept.
      if (met && met->text) row.followers = static_cast<int>(Amount(met->text->text).value_or(row.followers));
    }
    // Result looks for an ad only once, without waiting. The two frames after the release let the
    // game handle it, and let an ad come up, before that look.
    std::visit([&](auto& b) { b.Release(engine_); }, bot);
    Frame();
    Frame();
  }

  void Result(GameRow& row) {
    // An interstitial comes over the result every few games.
    tg::AdOnScreen ad;
    // An ad lies over the result and has to be gone before the buttons beneath it are pressed.
    if (ads_.onScreen(ad)) WatchAd("interstitial");
    const std::string earned = "Canvas/LosePanel/EarningsPerGameWithoutMultiply";
    // Read before either video, as the base that the reward is measured from.
    row.earnings = ShownAmount(earned);
    // At most one rewarded video is watched per result, and the wheel goes first when both are on
    // offer.
    if (Shown("Canvas/LosePanel/Wheel/VideoButtonForWheel")) {
      Press("Canvas/LosePanel/Wheel/VideoButtonForWheel");
      WatchAd("wheel's video");
      // A person looks at the prize a moment before taking it.
      if (!RunUntil([&] { return Shown("Canvas/GetWinningPanel"); }, 15.0)) throw Stop("the wheel showed no prize");
      Idle(kLookSeconds);
      Press("TakePrizeButton");
      Frame();
    } else if (Shown("Canvas/LosePanel/ButtonOfMultiplyBalance")) {
      Press("Canvas/LosePanel/ButtonOfMultiplyBalance");
      WatchAd("triple-earnings video");
    }
    // The reward is the rise in the shown earnings: 120 before and 360 after a tripling gives 240.
    // Without a video the difference is 0.
    row.adRewards += ShownAmount(earned) - row.earnings;
    const auto loads = engine_.scenes().loadsDone();
    Press("FinishButton");
    AwaitMenu(loads);
  }

  void MenuVisit(GameRow& row) {
    // The money bonus, when due, waits for its video to load.
    if (Shown("Canvas/MenuPanel/BonusMoneyButton2"))
      RunUntil([&] { return Shown("Canvas/MenuPanel/BonusMoneyButton1"); }, 8.0);
    // The wait above may run out without the button appearing. The bonus is then left for a later
    // visit, and the run goes on.
    if (Shown("Canvas/MenuPanel/BonusMoneyButton1")) {
      // Read now, because the button leads to another panel and the menu is loaded anew after the
      // video.
      const int64_t amount = ShownAmount("Canvas/MenuPanel/BonusMoneyButton1/AmountOfMoneyBonusInfoText");
      Press("BonusMoneyButton1");
      Press("GetMoneyBonusButton");
      // Taken before the ad is watched, since closing it is what brings on the load that AwaitMenu
      // waits for.
      const auto loads = engine_.scenes().loadsDone();
      WatchAd("money bonus video");
      AwaitMenu(loads);
      row.adRewards += amount;
    }
    // Comes last, so that a bonus just received can be spent in the same visit.
    Spend(row);
  }

  // What an offer costs as shown; none when it is not on offer (owned).
  std::optional<int64_t> Price(const Offer& offer) {
    // An upgrade on the menu always has a price, so unlike a look it does not drop out once
    // bought.
    if (offer.where == Offer::Where::Menu) return ShownAmount(offer.buy + "/Cost");
    tg::GameObject* buy = Find(offer.buy);
    // Tests the button's own flag, not whether it is visible, so prices can be read while the shop
    // or its tab is closed. Shown would report every shop offer as owned then.
    if (!buy || !buy->activeSelf()) return std::nullopt;
    return ShownAmount(offer.buy);
  }

  void OpenShop(Offer::Where tab) {
    // Steps already done are skipped, so a second purchase on the same tab goes straight to its
    // Buy button.
    if (!Shown("Canvas/ShopPanel")) {
      Press("ShopButton");
      // It comes in with a clip.
      if (!RunUntil([&] { return Shown("Canvas/ShopPanel"); }, 3.0)) throw Stop("the shop did not open");
    }
    // Anything but LooksTab is taken as the bonuses tab, so callers must not pass Menu.
    const char* tabButton = tab == Offer::Where::LooksTab ? "LooksTabButton" : "BonusesTabButton";
    const char* tabPanel = tab == Offer::Where::LooksTab ? "Canvas/ShopPanel/LooksTab" : "Canvas/ShopPanel/BonusesTab";
    if (!Shown(tabPanel)) Press(tabButton);
    if (!RunUntil([&] { return Shown(tabPanel); }, 3.0)) throw Stop("the shop's tab did not open");
  }
  void CloseShop() {
    if (Shown("Canvas/ShopPanel")) Press("Canvas/ShopPanel/CloseButton");
    // When the shop was not open this holds at once and costs no frame, so Spend can call it
    // freely.
    if (!RunUntil([&] { return !Shown("Canvas/ShopPanel"); }, 3.0)) throw Stop("the shop did not close");
  }
  int64_t Wallet() {
    return Shown("Canvas/ShopPanel") ? ShownAmount("Canvas/ShopPanel/Wallet/ShopMoney")
                                     : ShownAmount("Canvas/MenuPanel/MenuBalance/MenuMoney");
  }

  // The cheapest affordable offer, again and again, until none is affordable.
  void Spend(GameRow& row) {
    // The wallet and prices are read again on each pass, because a purchase changes both. With 500
    // coins and looks at 200 and 300, the first pass buys the 200 one and the second the other.
    for (;;) {
      const int64_t wallet = Wallet();
      const Offer* best = nullptr;
      int64_t bestPrice = 0;
      for (const Offer& offer : catalogue_) {
        const std::optional<int64_t> price = Price(offer);
        // The paying bonus is held to its threshold here too, although it will cost nothing.
        if (!price || *price > wallet) continue;
        // What it costs: nothing for the one that pays instead.
        const int64_t cost = offer.creditsInstead ? 0 : *price;
        // A cost of 0 puts the paying bonus ahead of any offer with a price: with 1000 coins, a
        // threshold of 800 beats a look at 100. On equal cost the earlier offer stays.
        if (!best || cost < bestPrice) best = &offer, bestPrice = cost;
      }
      if (!best) break;
      if (best->where == Offer::Where::Menu) {
        // The upgrade buttons belong to the menu, so the shop is closed before one is pressed.
        CloseShop();
        Press(best->buy);
      } else {
        OpenShop(best->where);
        Press(best->buy);
      }
      Frame();
      if (best->creditsInstead) {
        // Its panel comes in with the coins; closing it shows them.
        Press("Canvas/Kresh2BonusPanel/CloseButton");
        Frame();
        // wallet was read before the purchase, so the difference is what the bonus paid in. It is
        // kept out of spent: going from 5000 to 8000 records a credit of 3000.
        row.shopCredit += Wallet() - wallet;
      } else {
        row.spent += bestPrice;
      }
      if (!best->wear.empty()) Press(best->wear);
      row.bought.push_back(best->name);
    }
    // Play reads the menu's balance next, and the following round starts from its play button.
    CloseShop();
  }

  // Held by reference, so the options must outlive the Player.
  const SimulateOptions& options_;
  GameSettings settings_;
  tg::SqlitePrefsStorage prefs_;
  tg::ScriptedHttpClient http_;
  tg::RecordingBrowser browser_;
  tg::AdsClient ads_;
  tg::RecordingAudioBackend audio_;
  tg::CountingHaptics haptics_;
  // Must stay below the services whose addresses it takes: members are built in the order declared
  // and destroyed in reverse, so the engine goes first. modules_ needs the engine and so follows
  // it.
  tg::Engine engine_;
  CityModules modules_;
  std::vector<Offer> catalogue_;
  size_t answered_ = 0;
};

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  // Output is buffered, so a full disk may show only at the flush. The same test catches a file
  // that could not be opened.
  if (!out.flush()) throw SimulateError("cannot write " + tg::Quoted(file.string()));
}

// Rewrites the whole report from the rows each time, so a call late in the run replaces what an
// earlier one wrote.
void WriteReport(const SimulationResult& result, const SimulateOptions& options) {
  WriteFile(options.out / "games.csv", GamesCsv(result));
  WriteFile(options.out / "summary.txt", SummaryText(result, options));
  std::vector<double> wallet, earnings;
  std::map<std::string, int> firstBought;
  for (const GameRow& row : result.rows) {
    wallet.push_back(static_cast<double>(row.walletAfter));
    earnings.push_back(static_cast<double>(row.earnings));
    // emplace keeps an entry that is already there, and the rows are in game order, so the first
    // purchase stands.
    for (const std::string& item : row.bought) firstBought.emplace(item, row.game);
  }
  std::vector<BoughtAt> items;
  for (const Offer& offer : Catalogue()) {
    // Upgrades can be bought many times, so a single purchase game would say little about them.
    if (offer.where == Offer::Where::Menu) continue;
    auto it = firstBought.find(offer.name);
    items.push_back({offer.name, it == firstBought.end() ? std::nullopt : std::optional<int>(it->second)});
  }
  const int games = static_cast<int>(result.rows.size());
  const std::pair<const char*, tg::Picture> pictures[] = {
      {"wallet.png", PerGameChart("WALLET AFTER EACH GAME (COINS)", wallet)},
      {"earnings.png", PerGameChart("EARNINGS PER GAME, BEFORE VIDEOS (COINS)", earnings)},
      {"purchases.png", PurchaseTimeline("GAME IN WHICH EACH LOOK AND BONUS WAS BOUGHT", items, games)},
  };
  for (const auto& [name, picture] : pictures) {
    std::string error;
    if (!tg::WritePngFile(picture, options.out / name, &error)) throw SimulateError(error);
  }
}

long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::string Minutes(double minutes) {
  // A stream of its own keeps the fixed format from sticking to the caller's output. 12.34 becomes
  // "12.3".
  std::ostringstream out;
  out << std::fixed << std::setprecision(1) << minutes;
  return out.str();
}

}  // namespace

SimulateOptions ParseSimulateArgs(const std::vector<std::string>& args) {
  SimulateOptions options;
  auto number = [](const std::string& option, const std::string& text, uint64_t most) {
    uint64_t value = 0;
    // Signs, blanks and empty text are refused, as is anything left after the digits. The largest
    // allowed value differs by option and is named in the message.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > most)
      throw SimulateError(option + " takes a whole number up to " + std::to_string(most) + ", not " + tg::Quoted(text));
    return value;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Checked before the value is looked for, so an unknown option at the end is reported as
    // unknown and not as lacking a value. It also means the final else below can only be --out.
    if (option != "--games" && option != "--player" && option != "--seed" && option != "--out")
      throw SimulateError("unknown simulate option " + tg::Quoted(option) + "; see tagalong simulate --help");
    if (i + 1 >= args.size()) throw SimulateError(option + " needs a value");
    const std::string& value = args[++i];
    if (option == "--games") {
      options.games = static_cast<int>(number(option, value, kMaxGames));
      // The shared number check has only an upper limit, so zero is refused here.
      if (options.games < 1) throw SimulateError("--games takes at least 1");
    } else if (option == "--player") {
      if (value != "autopilot" && value != "player")
        throw SimulateError("--player takes autopilot or player, not " + tg::Quoted(value));
      options.playerBot = value == "player";
    } else if (option == "--seed") {
      options.seed = number(option, value, UINT32_MAX);
    } else {
      if (value.empty()) throw SimulateError("--out needs a directory");
      options.out = value;
    }
  }
  return options;
}

std::string SimulateUsage() {
  return "Usage: tagalong simulate [--games N] [--player autopilot|player] [--seed S] [--out DIR]\n"
         "Plays N whole games (default 100) headless, as fast as it can, spending after each game on the\n"
         "cheapest affordable upgrade, look or bonus and watching every ad; the progress is kept in\n"
         "DIR/progress (default DIR: simulation). Writes DIR/games.csv, DIR/summary.txt, and the pictures\n"
         "DIR/wallet.png, DIR/earnings.png and DIR/purchases.png.\n"
         "  --player player     the bot that steers by what the screen shows (default)\n"
         "  --player autopilot  the bot that steers along the navigation mesh\n"
         "  --seed S            the run's randomness (default 1)\n";
}

SimulationResult RunSimulation(const SimulateOptions& options, std::ostream& log) {
  const auto began = std::chrono::steady_clock::now();
  const std::filesystem::path dataDir = options.out / "progress";
  if (!tg::EnsureDirectory(dataDir)) throw SimulateError("cannot create " + tg::Quoted(dataDir.string()));
  const tg::DataDirLock lock(dataDir);
  // The lock lives until this function returns, which covers the play and each report. Only a lock
  // held by another process refuses the run.
  if (lock.state() == tg::DataDirLock::State::HeldByOther)
    throw SimulateError("another run or game is using " + tg::Quoted(dataDir.string()));
  tg::NavMeshCache::Process().KeepFilesIn(dataDir);
  SimulationResult result;
  try {
    // Lives inside the try block, so the engine is shut down before the final report is written,
    // after a Stop as well.
    Player player(options, dataDir);
    result.walletAtStart = player.Start();
    for (int game = 1; game <= options.games; ++game) {
      result.rows.push_back(player.Play(game));
      if (game % 100 == 0)
        log << "game " << game << ": wallet " << result.rows.back().walletAfter << "\n" << std::flush;
      // A long run leaves a report of the games so far, should it be stopped.
      if (game % kReportEvery == 0 && game < options.games) {
        // Refreshed for the report in between. The last game is left out of this step because the
        // report after the loop covers it.
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        WriteReport(result, options);
      }
    }
  } catch (const Stop& stop) {
    // Only finished games have rows, so the one that failed is the next: with 37 rows it is game
    // 38. A Stop during Start is put down to game 1.
    result.failure = "game " + std::to_string(result.rows.size() + 1) + ": " + stop.what();
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  WriteReport(result, options);
  return result;
}

std::string GamesCsv(const SimulationResult& result) {
  std::ostringstream out;
  // The names must stay in the order of the fields written below. The purchases are joined with
  // spaces so that they fill a single column.
  out << "game,mode,followers,earnings,ad_rewards,shop_credit,spent,bought,wallet_after,minutes\n";
  for (const GameRow& r : result.rows)
    out << r.game << ',' << (r.growMode ? "grow" : "collect") << ',' << r.followers << ',' << r.earnings << ','
        << r.adRewards << ',' << r.shopCredit << ',' << r.spent << ',' << Joined(r.bought, " ") << ',' << r.walletAfter
        << ',' << Minutes(r.minutesAfter) << '\n';
  return out.str();
}

std::string SummaryText(const SimulationResult& result, const SimulateOptions& options) {
  std::ostringstream out;
  // A run can stop before its first game is finished, and back() must not be called on an empty
  // vector.
  const double minutes = result.rows.empty() ? 0.0 : result.rows.back().minutesAfter;
  out << "Simulated progression: " << result.rows.size() << " games by the "
      << (options.playerBot ? "player-like bot" : "autopilot") << ", seed " << options.seed << ", " << Minutes(minutes)
      << " minutes of play, menus and ads.\n";
  out << "Policy: after each game the cheapest affordable upgrade, look or bonus, again until nothing is\n"
         "affordable; each look worn when bought; the grow mode once open; every ad watched.\n";
  out << "Wallet at start " << result.walletAtStart << ", at the end "
      << (result.rows.empty() ? result.walletAtStart : result.rows.back().walletAfter) << ".\n";
  if (!result.failure.empty()) out << "The run stopped early: " << result.failure << "\n";

  std::map<std::string, const GameRow*> first;
  std::map<std::string, int> count;
  int looksOwned = 0;
  const GameRow* fourthLook = nullptr;
  const GameRow* firstLook = nullptr;
  const GameRow* firstGrow = nullptr;
  for (const GameRow& row : result.rows) {
    if (row.growMode && !firstGrow) firstGrow = &row;
    for (const std::string& item : row.bought) {
      // The map points into result.rows, which does not change while the summary is built. A
      // repeated purchase leaves the first row in place.
      first.emplace(item, &row);
      ++count[item];
      const bool look = std::any_of(kLooks.begin(), kLooks.end(), [&](const LookEntry& l) { return l.name == item; });
      // The count rises only for a look, and before the next line compares it with 4, so these two
      // lines must keep their order. Both can name the same row when several looks are bought
      // after one game.
      if (look && ++looksOwned == 1) firstLook = &row;
      if (look && looksOwned == 4) fourthLook = &row;
    }
  }
  // Gives "game 12, 31.5 min" for a row, and "not within 100 games" for null after a run of 100.
  auto when = [&](const GameRow* row) {
    return row ? "game " + std::to_string(row->game) + ", " + Minutes(row->minutesAfter) + " min"
               : "not within " + std::to_string(result.rows.size()) + " games";
  };
  out << "\nReached after (games, minutes of play):\n";
  out << "  first look          " << when(firstLook) << "\n";
  out << "  grow mode open      " << when(fourthLook) << " (the fourth look)";
  if (firstGrow) out << "; first played in game " << firstGrow->game;
  out << "\n";
  for (const Offer& offer : Catalogue()) {
    if (offer.where == Offer::Where::Menu) continue;
    auto it = first.find(offer.name);
    // setw applies only to the name that follows, padding it to 14 characters so the results line
    // up.
    out << "  " << (offer.where == Offer::Where::LooksTab ? "look  " : "bonus ") << std::left << std::setw(14)
        << offer.name << when(it == first.end() ? nullptr : it->second) << "\n";
  }
  // A name that was not bought is added by operator[] with a count of 0 and prints as such. Both
  // names must match those in Catalogue.
  out << "Upgrades bought: multiplier " << count["Multiplier"] << ", time " << count["Time"] << ".\n";
  return out.str();
}

// Returns 0 for a full run, 1 when it stopped early but left a report, and 2 for bad arguments or
// a directory or file that could not be used.
int SimulateMain(const std::vector<std::string>& args) {
  // Looked for before parsing, so help is shown even beside arguments that would be refused.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::fputs(SimulateUsage().c_str(), stdout);
    return 0;
  }
  try {
    const SimulateOptions options = ParseSimulateArgs(args);
    const SimulationResult result = RunSimulation(options, std::cout);
    const double minutes = result.rows.empty() ? 0.0 : result.rows.back().minutesAfter;
    // The speed compares played time with elapsed time: 600 minutes played in 120 seconds is
    // 36,000 / 120, or 300 times. An elapsed time of zero prints 0 instead of dividing.
    std::printf("simulate: %zu games, %.1f minutes of play in %.1f s (%.0f times real play), peak resident %.1f MiB\n",
                result.rows.size(), minutes, result.seconds, result.seconds > 0 ? minutes * 60.0 / result.seconds : 0.0,
                PeakResidentKiB() / 1024.0);
    std::printf("simulate: report in %s\n", tg::Quoted(options.out.string()).c_str());
    if (!result.failure.empty()) {
      std::fprintf(stderr, "tagalong: the simulation stopped early, %s\n", result.failure.c_str());
      return 1;
    }
    return 0;
  } catch (const SimulateError& e) {
    std::fprintf(stderr, "tagalong: %s\n", e.what());
    return 2;
  }
}

}  // namespace tagalong
