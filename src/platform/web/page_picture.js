// The page's picture: the screen on a canvas, scaled by whole pixels to the
// frame it fills, full screen where the browser has it for the page, the hint
// to turn a phone for a larger picture, and the screen's text for screen
// readers.

mergeInto(LibraryManager.library, {
  // The page's one object, which each of its parts adds to.
  $racetime: Object.assign(LibraryManager.library.$racetime || {}, {
    canvas: null,
    context: null,
    source: null,
    sourceContext: null,
    image: null,
    shown: false,

    // The 640 x 200 picture's rows `firstRow` on (all of them by default)
    // onto the canvas, a whole number of its pixels for each.
    redraw: function(firstRow, rows) {
      if (firstRow === undefined) {
        firstRow = 0;
        rows = 200;
      }
      var canvas = racetime.canvas;
      var scale = canvas.height / 200;
      racetime.context.imageSmoothingEnabled = false;
      racetime.context.drawImage(racetime.source, 0, firstRow, 640, rows, 0, firstRow * scale, canvas.width, rows * scale);
    },

    // Whether the browser shows the page's picture full screen (iPhones, for
    // one, have full screen for videos only).
    hasFullscreen: function() {
      return document.fullscreenEnabled === true && typeof document.getElementById('app').requestFullscreen === 'function';
    },

    toggleFullscreen: function() {
      if (!racetime.hasFullscreen()) return;
      var app = document.getElementById('app');
      if (document.fullscreenElement) document.exitFullscreen();
      else app.requestFullscreen().catch(function() {});
      racetime.canvas.focus();
    },

    // The Full screen button and the double-click's hint, where it works.
    offerFullscreen: function() {
      var shown = racetime.hasFullscreen();
      document.getElementById('fullscreen').hidden = !shown;
      document.querySelectorAll('.fullscreen-hint').forEach(function(hint) { hint.hidden = !shown; });
    },

    kTurnHintKey: 'racetime-turn-hint',

    // Upright on a small touch screen, once: turning the phone gives a larger
    // picture. Gone for good when put away or when the phone is turned.
    offerTurnHint: function() {
      var hint = document.getElementById('turn-hint');
      var upright = window.matchMedia && window.matchMedia('(orientation: portrait) and (max-width: 600px) and (pointer: coarse)');
      var seen = function() {
        try { return localStorage.getItem(racetime.kTurnHintKey) === 'seen'; } catch (e) { return false; }
      };
      if (!upright || !upright.matches || seen()) return;
      var putAway = function() {
        hint.hidden = true;
        try { localStorage.setItem(racetime.kTurnHintKey, 'seen'); } catch (e) {}
        upright.removeEventListener('change', turned);
      };
      var turned = function() { if (!upright.matches) putAway(); };
      document.getElementById('turn-hint-close').addEventListener('click', function() {
        putAway();
        if (racetime.canvas) racetime.canvas.focus();
      });
      upright.addEventListener('change', turned);
      hint.hidden = false;
    },

    // The canvas and the 640 x 200 picture behind it, laid out again as its
    // frame changes size.
    openPicture: function() {
      var canvas = document.getElementById('screen');
      racetime.canvas = canvas;
      racetime.context = canvas.getContext('2d', {alpha: false});
      racetime.source = document.createElement('canvas');
      racetime.source.width = 640;
      racetime.source.height = 200;
      racetime.sourceContext = racetime.source.getContext('2d', {alpha: false});
      racetime.image = racetime.sourceContext.createImageData(640, 200);

      var frame = document.getElementById('frame');
      var resized = function() {
        if (!racetime.platform) return;
        var box = frame.getBoundingClientRect();
        _racetime_frame_resized(racetime.platform, box.width, box.height, window.devicePixelRatio || 1);
      };
      if (window.ResizeObserver) new ResizeObserver(resized).observe(frame);
      window.addEventListener('resize', resized);
      resized();
      return canvas;
    },
  }),

  racetime_page_show__deps: ['$racetime'],
  // The rows that changed, of the picture's RGBA bytes at `rgba`.
  racetime_page_show: function(rgba, firstRow, rows) {
    var start = firstRow * 640 * 4;
    var end = start + rows * 640 * 4;
    racetime.image.data.set(HEAPU8.subarray(rgba + start, rgba + end), start);
    racetime.sourceContext.putImageData(racetime.image, 0, 0, 0, firstRow, 640, rows);
    racetime.redraw(firstRow, rows);
    if (!racetime.shown) {
      racetime.shown = true;
      racetime.canvas.dataset.firstPictureMs = performance.now().toFixed(1);
      document.getElementById('loading').hidden = true;
      racetime.keepFiles();
    }
  },

  racetime_page_layout__deps: ['$racetime'],
  racetime_page_layout: function(canvasWidth, canvasHeight, left, top, width, height) {
    var canvas = racetime.canvas;
    if (canvas.width !== canvasWidth || canvas.height !== canvasHeight) {
      canvas.width = canvasWidth;
      canvas.height = canvasHeight;
    }
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    racetime.redraw();
  },

  racetime_page_mirror__deps: ['$racetime'],
  racetime_page_mirror: function(text, prompt) {
    document.getElementById('mirror').textContent = UTF8ToString(text);
    var line = UTF8ToString(prompt);
    var region = document.getElementById('prompt');
    if (region.textContent !== line) region.textContent = line;
  },
});
