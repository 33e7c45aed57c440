// The web page in two tabs of one browser (one storage, one set of locks):
// the second tab waits while the first runs the program; asked for during a
// race, the first tab runs it to its end, saves, stops and lets go; the
// second runs the program over the first tab's counts and races; the first
// takes it back. Without Web Locks both tabs run, and the save of the tab
// that read the cars first is refused. The cars kept by an earlier build of
// the page are read. The canvas and the text are compared with the headless
// program's shots of the same keys.
// Usage: node tabs_test.cjs <page url> <racetime binary> <work folder>
'use strict';
const fs = require('fs');
const path = require('path');
const {
  fail, launch, newPage, expectNoPageErrors, headlessRun, expectShot, runKeySteps, startRaceInStep, expectRaceOver,
  kMenuPrompt, kStartPrompt, kContinuePromptLine,
} = require('./page_checks.cjs');

const [url, binary, work] = process.argv.slice(2);
const run = (name, keys, options) => headlessRun(binary, work, name, keys, options);
const kDesktop = {width: 1280, height: 1100};
const kCarRecordLength = 116;

const kOpenElsewhere = 'racetime is open in another tab.';
const kMoved = 'racetime moved to another tab.';

// Up to the race's start prompt, and the shots after it.
const raceSteps = [
  {name: 'the list', keys: [], shot: 1, prompt: kMenuPrompt},
  {name: 'the chart', keys: ['S', '1', 'Enter', 'S', '2', 'Enter'], shot: 7, prompt: ''},
  {name: 'the race set-up', keys: ['x'], shot: 8, prompt: kStartPrompt},
];
const raceScript = 'S1{Enter}S2{Enter}x';
const kFinishShot = 9;
const kListShot = 10;

// What the box over the picture says ('' while it is hidden).
const boxText = page => page.evaluate(() => {
  const box = document.getElementById('elsewhere');
  return box.hidden ? '' : document.getElementById('elsewhere-text').textContent;
});

async function expectBox(page, name, text) {
  await page.waitForFunction(expected => {
    const box = document.getElementById('elsewhere');
    return expected === '' ? box.hidden
                           : !box.hidden && document.getElementById('elsewhere-text').textContent === expected;
  }, {timeout: 20000, polling: 50}, text).catch(async () =>
      fail(`${name}: the box over the picture says "${await boxText(page)}", not "${text}"`));
}

// The car file as the page keeps it in the browser's storage.
async function storedCarFile(page) {
  const bytes = await page.evaluate(() => new Promise((resolve, reject) => {
    const opening = indexedDB.open('/racetime');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      const reading = database.transaction('FILE_DATA').objectStore('FILE_DATA').get('/racetime/CARS.REF');
      reading.onsuccess = () => {
        database.close();
        resolve(reading.result ? [...reading.result.contents] : null);
      };
      reading.onerror = () => reject(reading.error);
    };
  }));
  return bytes && Buffer.from(bytes);
}

async function expectStored(page, name, carFile) {
  const stored = await storedCarFile(page);
  if (!stored || !stored.equals(fs.readFileSync(carFile)))
    fail(`${name}: the stored CARS.REF (${stored ? stored.length : 'no'} bytes) is not ${carFile}`);
}

async function handOver() {
  const browser = await launch(work, 'profile-tabs');
  try {
    const first = await newPage(browser, kDesktop);
    await first.goto(url, {waitUntil: 'load'});
    await runKeySteps(first, raceSteps, run('tabs-first', raceScript));

    // A second tab while the first runs the program: it says so, and waits.
    const second = await newPage(browser, kDesktop);
    await second.goto(url, {waitUntil: 'load'});
    await expectBox(second, 'the second tab', kOpenElsewhere);
    if (await second.$eval('#screen', canvas => canvas.dataset.firstPictureMs !== undefined))
      fail('the second tab runs the program too');

    // Asked for during a race (clicked by script: the first tab stays in
    // front, where the race keeps its pace), the first tab runs the race to
    // its end, saves its result and stops at the continue prompt.
    await first.bringToFront();
    const race = await startRaceInStep(first, run, raceScript,
                                       {press: () => first.keyboard.press('x'), after: 'x', name: 'tabs-race'});
    await second.$eval('#elsewhere-button', button => button.click());
    await expectRaceOver(first, 'the first tab\'s race', race, kFinishShot);
    await expectBox(first, 'the first tab after its race', kMoved);
    // A key typed on its picture is nobody's now.
    await first.focus('#screen');
    await first.keyboard.press('x');

    // The second tab runs the program, over the first tab's counts.
    await second.bringToFront();
    await expectBox(second, 'the second tab after the hand-over', '');
    await runKeySteps(second, raceSteps, run('tabs-second', raceScript, {carFile: race.cars}));
    const secondRace = await startRaceInStep(
        second, run, raceScript, {press: () => second.keyboard.press('x'), after: 'x', carFile: race.cars,
                              name: 'tabs-second-race'});
    await expectRaceOver(second, 'the second tab\'s race', secondRace, kFinishShot);
    await second.keyboard.press('x');
    await expectShot(second, 'the second tab: the list with both races\' counts', secondRace.shot(kListShot));
    await expectStored(second, 'after both races', secondRace.cars);
    // The first tab stayed where it stopped, the key typed there unread.
    if ((await first.$eval('#prompt', region => region.textContent)) !== kContinuePromptLine ||
        (await boxText(first)) !== kMoved)
      fail('the first tab went on after it handed the program over');
    if (!(await first.$eval('#download', button => button.disabled)))
      fail('the first tab still offers to download its own copy of the cars');

    // The first tab takes it back: it starts again over both races' counts.
    await first.bringToFront();
    await Promise.all([first.waitForNavigation({waitUntil: 'load'}), first.click('#elsewhere-button')]);
    await expectShot(first, 'the first tab taken back: the list', run('tabs-back', '', {carFile: secondRace.cars}).shot(1),
                     {seconds: 30});
    await expectBox(first, 'the first tab taken back', '');
    await expectBox(second, 'the second tab after the first took it back', kMoved);
    await expectStored(first, 'after the take-back', secondRace.cars);
    expectNoPageErrors(first, 'the first tab');
    expectNoPageErrors(second, 'the second tab');
  } finally {
    await browser.close();
  }
}

// As where the page is served over plain HTTP from another machine: the
// browser gives it no Web Locks, and each tab runs a program of its own.
async function withoutLocks() {
  const browser = await launch(work, 'profile-no-locks');
  try {
    const fresh = run('no-locks', '');
    const pages = [];
    for (const name of ['first', 'second']) {
      const page = await newPage(browser, kDesktop);
      await page.evaluateOnNewDocument(() => Object.defineProperty(Navigator.prototype, 'locks', {get: () => undefined}));
      await page.goto(url, {waitUntil: 'load'});
      await expectShot(page, `without locks, the ${name} tab's list`, fresh.shot(1), {seconds: 30});
      pages.push(page);
    }
    const [first, second] = pages;
    const sample = fs.readFileSync(fresh.cars);
    const carFile = (name, cars) => {
      const file = path.join(work, name, 'CARS.REF');
      fs.mkdirSync(path.dirname(file));
      fs.writeFileSync(file, sample.subarray(0, cars * kCarRecordLength));
      return file;
    };
    // The second tab saves three cars (and starts over them) ...
    const three = carFile('three-cars', 3);
    await Promise.all([second.waitForNavigation({waitUntil: 'load'}), (await second.$('#load-file')).uploadFile(three)]);
    await expectShot(second, 'without locks, the second tab over three cars', run('three-cars-list', '', {carFile: three}).shot(1),
                     {seconds: 30});
    await expectStored(second, 'without locks, after the second tab\'s save', three);
    // ... and the first tab, which read the cars before, may not write over them.
    await (await first.$('#load-file')).uploadFile(carFile('two-cars', 2));
    await first.waitForFunction(() => document.getElementById('notice').textContent.includes('was not saved'),
                                {timeout: 10000})
        .catch(async () => fail('without locks, the first tab\'s save over a newer file was not refused: the notice says "' +
                                (await first.$eval('#notice', notice => notice.textContent)) + '"'));
    await expectStored(first, 'without locks, after the first tab\'s refused save', three);
    expectNoPageErrors(first, 'the first tab without locks');
    expectNoPageErrors(second, 'the second tab without locks');
  } finally {
    await browser.close();
  }
}

// The cars an earlier build of the page kept (Emscripten's IDBFS: an entry
// for the folder and one for each file, without a generation) are the cars
// the page starts with, and a save writes over them.
async function earlierBuildsCars() {
  const browser = await launch(work, 'profile-earlier');
  try {
    const page = await newPage(browser, kDesktop);
    const fresh = run('earlier-sample', '');
    const kept = path.join(work, 'earlier', 'CARS.REF');
    fs.mkdirSync(path.dirname(kept));
    fs.writeFileSync(kept, fs.readFileSync(fresh.cars).subarray(0, 5 * kCarRecordLength));
    // Another file of the origin, to store them before the page first starts.
    await page.goto(new URL('manifest.webmanifest', url).href, {waitUntil: 'load'});
    await page.evaluate(bytes => new Promise((resolve, reject) => {
      const opening = indexedDB.open('/racetime', 21);
      opening.onupgradeneeded = () => {
        opening.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', {unique: false});
      };
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => {
        const database = opening.result;
        const writing = database.transaction('FILE_DATA', 'readwrite');
        const store = writing.objectStore('FILE_DATA');
        const time = new Date(Date.now() - 86400000);
        store.put({timestamp: time, mode: 0o40777}, '/racetime');
        store.put({timestamp: time, mode: 0o100666, contents: new Uint8Array(bytes)}, '/racetime/CARS.REF');
        writing.oncomplete = () => {
          database.close();
          resolve();
        };
        writing.onerror = () => reject(writing.error);
      };
    }), [...fs.readFileSync(kept)]);
    await page.goto(url, {waitUntil: 'load'});
    const again = run('earlier-cars', 'M', {carFile: kept});
    await expectShot(page, 'the cars an earlier build kept', again.shot(1), {seconds: 30});
    await page.keyboard.press('M');
    await expectShot(page, 'the cars an earlier build kept, after M', again.shot(2));
    // A save writes over them (an entry without a generation is no newer one).
    const two = path.join(work, 'earlier-two', 'CARS.REF');
    fs.mkdirSync(path.dirname(two));
    fs.writeFileSync(two, fs.readFileSync(fresh.cars).subarray(0, 2 * kCarRecordLength));
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), (await page.$('#load-file')).uploadFile(two)]);
    await expectStored(page, 'a save over the cars an earlier build kept', two);
    expectNoPageErrors(page, 'the cars an earlier build kept');
  } finally {
    await browser.close();
  }
}

async function main() {
  await handOver();
  await withoutLocks();
  await earlierBuildsCars();
  console.log('web tabs: a second tab waited while the first ran; asked for during a race, the first tab ended ' +
              'the race, saved and stopped; the second ran over its counts and raced, both races\' counts stored; ' +
              'the first took it back; without Web Locks a save over a newer stored file was refused; the cars an ' +
              'earlier build kept were read');
}

main().catch(error => fail(error.stack || String(error)));
