// The page's files kept for visits without a network (racetime-sw.js), and
// its updates: a newer build fetched in the background waits until the user
// asks for it ("A new version of racetime is ready", Reload); the page then
// reloads at the program's next wait for a key (a race is run to its end and
// its result saved first), after saving the cars, as a hand-over to another
// tab does.

mergeInto(LibraryManager.library, {
  // The page's one object, which each of its parts adds to.
  $racetime: Object.assign(LibraryManager.library.$racetime || {}, {
    // The newer build's worker, waiting to take over; whether the user asked
    // for it.
    newWorker: null,
    updateAsked: false,
    // How often a page left open looks for a newer build.
    kUpdateLookMillis: 3600000,

    // Registers the worker of this build's files (fetched again once the
    // first picture is up, so as not to hold it up) and looks out for newer
    // ones.
    keepFiles: function() {
      var workers = navigator.serviceWorker;
      if (!workers) return;
      // A page that no worker controlled gets its first one: that is no update.
      var controlled = workers.controller !== null;
      // A newer worker, once it holds its files (it may have, or be getting
      // them, as the page registers: the browser looked as the page came).
      var watch = function(worker) {
        if (!worker || !controlled) return;
        if (worker.state === 'installed') racetime.offerUpdate(worker);
        else if (worker.state === 'installing')
          worker.addEventListener('statechange', function() { watch(worker); });
      };
      workers.register('racetime-sw.js').then(function(registration) {
        watch(registration.waiting);
        watch(registration.installing);
        registration.addEventListener('updatefound', function() { watch(registration.installing); });
        setInterval(function() { registration.update().catch(function() {}); }, racetime.kUpdateLookMillis);
      }).catch(function() {});
      workers.addEventListener('controllerchange', function() {
        if (!controlled) {
          controlled = true;
          return;
        }
        // This page's new version is in place, or another tab's Reload put it
        // there: this page is still the version before.
        if (racetime.updateAsked) window.location.reload();
        else racetime.offerUpdate(null);
      });
    },

    offerUpdate: function(worker) {
      if (worker) racetime.newWorker = worker;
      if (racetime.updateAsked) return;
      document.getElementById('update-text').textContent = 'A new version of racetime is ready';
      var button = document.getElementById('update-reload');
      button.disabled = false;
      button.onclick = racetime.askUpdate;
      document.getElementById('update').hidden = false;
    },

    // The Reload button: at once where the program does not run here, or
    // else at its next wait for a key.
    askUpdate: function() {
      racetime.updateAsked = true;
      document.getElementById('update-reload').disabled = true;
      if (!racetime.platform || racetime.stopped || racetime.ended) {
        racetime.takeUpdate();
        return;
      }
      document.getElementById('update-text').textContent =
          'racetime reloads into its new version at its next wait for a key, once the cars are saved';
      // A wait for a key now comes round to racetime_page_idle.
      if (racetime.wake) racetime.wake();
      if (racetime.canvas) racetime.canvas.focus();
    },

    // Stops the program here (when it runs), then lets the new version take
    // over; the page reloads as it does.
    takeUpdate: function() {
      var reload = function() {
        var worker = racetime.newWorker;
        if (worker && worker.state === 'installed') worker.postMessage('take over');
        else window.location.reload();
      };
      if (!racetime.platform || racetime.stopped || racetime.ended) {
        (racetime.saving || Promise.resolve()).then(reload);
        return;
      }
      racetime.stopProgram('Saving the cars for the new version.', reload);
    },
  }),
});
