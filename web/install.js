// The page as an installed app: the offline copy (sw.js) and, where the browser offers it, a small
// button to put the game on the home screen. The button shows on the menu only, never over one of
// the game's buttons, and a tap on it goes to the browser's own install dialog, not to the game.
(function () {
  if ('serviceWorker' in navigator && window.isSecureContext) {
    addEventListener('load', function () {
      // updateViaCache 'none': every check for a newer build asks the network for sw.js.
      navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(function (e) {
        console.warn('offline copy not set up:', e && e.message);
      });
    });
  }

  const button = document.getElementById('install');
  let offer = null;
  // The menu's buttons the offer must leave free, wherever the layout puts them.
  const keepClear = ['PlayButton', 'ShopButton'];
  function boxOf(name) {
    const game = window.Module;
    if (!game || !game.calledRun || !window.tagalongStarted) return null;
    const b = JSON.parse(game.ccall('tagalong_ui_box', 'string', ['string'], [name]));
    if (!b) return null;
    const c = document.getElementById('canvas').getBoundingClientRect();
    const sx = c.width / b.width, sy = c.height / b.height;
    return { left: c.left + b.x * sx, top: c.top + b.y * sy, right: c.left + (b.x + b.w) * sx, bottom: c.top + (b.y + b.h) * sy };
  }
  function place() {
    if (!offer) { button.classList.add('hidden'); return; }
    // Shown only while the menu is usable: a tap would press its play button (no panel over it).
    const game = window.Module;
    const onMenu = game && game.calledRun && window.tagalongStarted && game.ccall('tagalong_ui_pressable', 'number', ['string'], ['PlayButton']);
    if (!onMenu) { button.classList.add('hidden'); return; }
    button.textContent = game.ccall('tagalong_language', 'string', [], []) === 'en' ? 'Install the game' : 'Установить игру';
    button.classList.remove('hidden');
    const r = button.getBoundingClientRect();
    const covers = keepClear.some(function (name) {
      const b = boxOf(name);
      return b && r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom;
    });
    if (covers) button.classList.add('hidden');
  }
  addEventListener('beforeinstallprompt', function (e) {
    // The browser's own banner would cover the game: the button offers the same, out of the way.
    e.preventDefault();
    offer = e;
    place();
  });
  addEventListener('appinstalled', function () { offer = null; place(); });
  setInterval(place, 500);
  addEventListener('resize', place);

  function install(e) {
    e.preventDefault();
    e.stopPropagation();
    if (!offer) return;
    const asked = offer;
    offer = null;
    place();
    asked.prompt();
    // Declined, the browser may offer again later, with a new event.
    if (asked.userChoice) asked.userChoice.catch(function () {});
  }
  // The page stops the clicks a touch would make: the touch's end is the tap.
  button.addEventListener('touchend', install);
  button.addEventListener('click', install);
})();
