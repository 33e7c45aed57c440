// The page's picture: the screen on a canvas, scaled by whole pixels to the
// frame it fills, full screen where asked, and the screen's text for screen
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

    toggleFullscreen: function() {
      var app = document.getElementById('app');
      if (document.fullscreenElement) document.exitFullscreen();
      else if (app.requestFullscreen) app.requestFullscreen().catch(function() {});
      racetime.canvas.focus();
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
      // The page's files are kept for visits without a network
      // (racetime-sw.js); fetched again once the first picture is up, so
      // as not to hold it up.
      if ('serviceWorker' in navigator) navigator.serviceWorker.register('racetime-sw.js').catch(function() {});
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
