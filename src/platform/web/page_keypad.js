// The page's keypad and taps: the program's keys on buttons for touch
// screens, and a tap on the picture as any key. Each goes through the same
// key table as the keyboard's.

mergeInto(LibraryManager.library, {
  // The page's one object, which each of its parts adds to.
  $racetime: Object.assign(LibraryManager.library.$racetime || {}, {
    lastPointer: '',

    // A key of the keypad (or a tap on the picture), named as a key-down's
    // KeyboardEvent.key names it: it takes the keyboard's path.
    pressKey: function(key) {
      if (!racetime.platform || racetime.stopped) return;
      var top = stackSave();
      try {
        _racetime_page_key(racetime.platform, allocateUTF8OnStack(key));
      } finally {
        stackRestore(top);
      }
    },

    showKeypad: function(shown) {
      document.getElementById('keypad').hidden = !shown;
      document.getElementById('app').classList.toggle('keypad-shown', shown);
      document.getElementById('keys').setAttribute('aria-pressed', shown ? 'true' : 'false');
    },

    keypadShown: function() { return !document.getElementById('keypad').hidden; },

    // Each key is sent once as it goes down (a long press repeats nothing)
    // and shows that it is down until it is let go. A button worked by the
    // keyboard or a screen reader gives a click without a pointer going down.
    openKeypad: function() {
      var keypad = document.getElementById('keypad');
      var pointerPressed = null;
      keypad.querySelectorAll('button').forEach(function(button) {
        var up = function() { button.classList.remove('down'); };
        button.addEventListener('pointerdown', function(event) {
          if (event.button !== 0) return;  // a mouse's other buttons
          // Keeps the focus on the picture, where the keyboard's keys go.
          event.preventDefault();
          button.classList.add('down');
          pointerPressed = button;
          racetime.pressKey(button.dataset.key);
        });
        ['pointerup', 'pointercancel', 'pointerleave'].forEach(function(type) { button.addEventListener(type, up); });
        button.addEventListener('click', function() {
          if (pointerPressed === button) { pointerPressed = null; return; }
          racetime.pressKey(button.dataset.key);
        });
      });
      keypad.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      document.getElementById('keys').addEventListener('click', function() {
        racetime.showKeypad(!racetime.keypadShown());
        document.getElementById('screen').focus();
      });
      racetime.showKeypad(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
    },

    // A tap on the picture, and the keyboard that puts the keypad away.
    openPictureKeys: function(canvas) {
      // A tap on the picture is any key (a click too, while the keypad shows);
      // a double tap is two keys, not full screen.
      canvas.addEventListener('pointerdown', function(event) {
        racetime.lastPointer = event.pointerType;
        if (!event.isPrimary || event.button !== 0) return;
        if (event.pointerType === 'touch' || event.pointerType === 'pen' || racetime.keypadShown()) racetime.pressKey(' ');
      });
      canvas.addEventListener('contextmenu', function(event) {
        if (racetime.lastPointer !== 'mouse') event.preventDefault();
      });
      canvas.addEventListener('dblclick', function() {
        if (racetime.lastPointer === 'mouse' && !racetime.keypadShown()) racetime.toggleFullscreen();
      });
      // The keypad is out of the way while the keyboard is used.
      canvas.addEventListener('keydown', function(event) {
        if (event.isTrusted && racetime.keypadShown()) racetime.showKeypad(false);
      });
    },
  }),
});
