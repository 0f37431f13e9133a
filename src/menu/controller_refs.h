#pragma once
// The controller's references to its scene, as one list that both declares the fields and lets the
// scene contract test check every one of them: a field added here cannot go unchecked.
//
// REF(Type, Name, note)          a Type* to one object of the scene
// LIST(Type, Name, count, note)  a std::vector<Type*> of count objects, which the game indexes
//
// Who sets them: the scene builder (scene/canvas_*.cpp for the canvas, scene/low_poly_city_demo.cpp
// for the world), before the controller's Start. When they are valid: from then until the scene is
// unloaded, which destroys the controller with them. Null (or short) only in a fixture scene that
// does not build that part; a use reaches it through Required(), which throws instead of touching it.
// A list's count is an expression evaluated only where it is checked.

// Start-up: consent, the connectivity check, the links to our games.
#define TAGALONG_STARTUP_REFS(REF, LIST)                                                        \
  REF(tg::GameObject, GDPRPanel, "consent panel, shown until accepted (canvas_startup)")        \
  REF(tg::GameObject, LoadingPanel, "cover while the connectivity check runs (canvas_startup)") \
  REF(tg::GameObject, NoInternetConnectionPanel, "shown when the check fails (canvas_startup)") \
  LIST(tg::GameObject, OurGamesButtons, 2, "links to our other games, one shown per launch in turn (canvas_menu)")

// The game's screen while a round runs.
#define TAGALONG_HUD_REFS(REF, LIST)                                                           \
  REF(tg::GameObject, GamePanel, "the in-game layer (canvas_game)")                            \
  REF(tg::GameObject, Joystick, "the stick; carries the FixedJoystick (canvas_game)")          \
  REF(tg::Text, TimerText, "seconds left (canvas_game)")                                       \
  REF(tg::Image, TimerImage, "the timer's chip (canvas_game)")                                 \
  REF(tg::Image, TimerBonusPanel, "badge of the bought extra time (canvas_game)")              \
  REF(tg::Text, AmountOfAdditionalTimeBonus, "extra seconds on that badge (canvas_game)")      \
  REF(tg::Image, MoneyBonusPanel, "badge of the bought multiplier (canvas_game)")              \
  REF(tg::Text, AmountOfAdditionalMultiplyBonus, "the multiplier on that badge (canvas_game)") \
  REF(tg::Text, InGameMoney, "money earned this round (canvas_game)")                          \
  REF(tg::Image, InGameMoneyCounterImage, "the money counter's chip (canvas_game)")            \
  REF(tg::GameObject, Kresh1Bonus, "Kresh1 progress bar; children 0..15 are its cells (canvas_game)")

// The world a round is played in.
#define TAGALONG_WORLD_REFS(REF, LIST)                                                                             \
  REF(tg::GameObject, Cam, "main camera; carries CameraFollow and the music (low_poly_city_demo)")                 \
  LIST(tg::GameObject, zorvan, city::kLooks, "the avatars by look index, one active (low_poly_city_demo)")         \
  LIST(tg::GameObject, RectorsBonus, city::kRectors, "rector pedestrians, about while owned (low_poly_city_demo)") \
  LIST(tg::GameObject, MastersBonus, city::kMasters, "master pedestrians, about while owned (low_poly_city_demo)") \
  REF(tg::GameObject, SulkaBonusObj, "Sulka bonus pedestrian (low_poly_city_demo)")                                \
  REF(tg::GameObject, ZemblaxoBonusObj, "Zemblaxo bonus pedestrian (low_poly_city_demo)")                          \
  REF(tg::GameObject, Kresh1obj, "first companion (low_poly_city_demo)")                                           \
  REF(tg::GameObject, Kresh2obj, "second companion (low_poly_city_demo)")

// The end of a round: result, wheel, rewarded videos.
#define TAGALONG_RESULT_REFS(REF, LIST)                                                                \
  REF(tg::GameObject, LosePanel, "the result panel (canvas_game)")                                     \
  REF(tg::Text, EarningsPerGameWithoutMultiply, "the round's earnings (canvas_game)")                  \
  REF(tg::Text, EarningsPerGameWithMultiply, "the earnings tripled by a video (canvas_game)")          \
  REF(tg::GameObject, ButtonOfMultiplyBalance, "the triple-by-video button (canvas_game)")             \
  REF(tg::Image, WheelBlockPanel, "the wheel's charge disc (canvas_game)")                             \
  REF(tg::Text, WheelPercentage, "the wheel's charge in percent (canvas_game)")                        \
  REF(tg::GameObject, VideoButtonForWheel, "spin-by-video button (canvas_game)")                       \
  REF(tg::GameObject, WheelNoInternetConnection, "shown instead when no video can load (canvas_game)") \
  REF(tg::GameObject, WheelSpinPanel, "the spinning wheel (canvas_game)")                              \
  REF(tg::GameObject, GetWinningPanel, "the prize won (canvas_game)")                                  \
  LIST(tg::GameObject, WinningPanelItems, 5, "one prize picture per wheel outcome (canvas_game)")      \
  REF(tg::GameObject, Kresh2BonusPanel, "the note after buying Kresh2 (canvas_game)")

// The main menu and its panels.
#define TAGALONG_MENU_REFS(REF, LIST)                                                                            \
  REF(tg::GameObject, MenuPanel, "the main menu (canvas_menu)")                                                  \
  REF(tg::GameObject, PlayButton, "starts a round through the mode panel (canvas_menu)")                         \
  REF(tg::GameObject, ModePanel, "the choice of mode (canvas_menu)")                                             \
  REF(tg::GameObject, SecondModeButton, "grow mode; not interactable until four looks (canvas_menu)")            \
  REF(tg::GameObject, CautionTape, "the grow mode's lock (canvas_menu)")                                         \
  REF(tg::Text, CautionText, "how many looks the lock still wants (canvas_menu)")                                \
  LIST(tg::GameObject, BonusMoneyButtons, 3, "money-bonus button: not due, ready, no video (canvas_menu)")       \
  REF(tg::Text, AmountOfMoneyBonusInfoText, "the ready bonus's amount (canvas_menu)")                            \
  REF(tg::GameObject, UniversalMenuPanel, "the frame of the pages below (canvas_universal)")                     \
  LIST(tg::GameObject, UniversalPanelPanels, 4, "settings, money bonus, its info, our games (canvas_universal)") \
  LIST(tg::GameObject, MusicSettings, 5, "the music switch's parts (canvas_universal)")                          \
  LIST(tg::GameObject, VibrationSetting, 5, "the vibration switch's parts (canvas_universal)")                   \
  REF(tg::Text, MoneyBonusInfoText, "the money bonus page's amount (canvas_universal)")

// The wallet, the upgrades and the shop screen.
#define TAGALONG_SHOP_REFS(REF, LIST)                                                                               \
  REF(tg::Text, MenuMoney, "the menu wallet (canvas_menu)")                                                         \
  REF(tg::Image, MenuBalance, "the menu wallet's chip (canvas_menu)")                                               \
  LIST(tg::GameObject, MultiplyAndTimeBoostsPanels, 2, "upgrade cards, each with its button (canvas_menu)")         \
  LIST(tg::Image, CoinAndClock, 2, "upgrade icons: 0 multiplier, 1 time (canvas_menu)")                             \
  LIST(tg::GameObject, UParrows, 2, "upgrade arrows: 0 multiplier, 1 time (canvas_menu)")                           \
  REF(tg::Text, CostOfTime, "price of the next time upgrade (canvas_menu)")                                         \
  REF(tg::Text, CostOfMultiply, "price of the next multiplier upgrade (canvas_menu)")                               \
  REF(tg::Text, AmountOfTimeBonus, "seconds the time upgrade has reached (canvas_menu)")                            \
  REF(tg::Text, AmountOfMultiplyBonus, "multiplier the upgrade has reached (canvas_menu)")                          \
  REF(tg::GameObject, ShopPanel, "the shop screen (canvas_shop)")                                                   \
  REF(tg::Text, ShopMoney, "the shop's wallet (canvas_shop)")                                                       \
  LIST(tg::GameObject, ShopOfPerformancesButtons, city::kLooks, "look cards: buy, wear, worn marker (canvas_shop)") \
  LIST(tg::GameObject, ShopOfBonusesButtons, 6, "bonus cards: buy, owned marker (canvas_shop)")

// Every group, in the order the class declares them.
#define TAGALONG_CONTROLLER_REFS(REF, LIST) \
  TAGALONG_STARTUP_REFS(REF, LIST)          \
  TAGALONG_HUD_REFS(REF, LIST)              \
  TAGALONG_WORLD_REFS(REF, LIST)            \
  TAGALONG_RESULT_REFS(REF, LIST)           \
  TAGALONG_MENU_REFS(REF, LIST)             \
  TAGALONG_SHOP_REFS(REF, LIST)
