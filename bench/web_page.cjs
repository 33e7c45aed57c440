// Measures the web page in headless Chromium; see bench/web_page.sh.
// Usage: node web_page.cjs <page url> <work folder>
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const [url, work] = process.argv.slice(2);
const kVisits = 5;
const kIdleSeconds = 10;
const kRaces = 3;
// The race of the first two sample cars runs about 9.7 s after its 1.1 s
// countdown: its CPU is taken over 8 s from 1.5 s after the start key.
const kRaceDelayMillis = 1500;
const kRaceSeconds = 8;
const hertz = Number(execFileSync('getconf', ['CLK_TCK']).toString());

const kDesktop = {width: 1280, height: 1100};
// A phone held upright: 390 x 844 CSS pixels, 3 device pixels each, touch.
const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

function launch(profile) {
  const args = ['--disable-gpu', '--window-size=1280,1100', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: process.env.RACETIME_CHROMIUM || '/usr/bin/chromium', headless: true, args,
                           userDataDir: path.join(work, profile)});
}

const sleep = millis => new Promise(resolve => setTimeout(resolve, millis));

// CPU ticks (user + system) of a process and all its descendants, from
// /proc (a process that ends meanwhile is left out).
function treeTicks(pid) {
  const processes = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const fields = fs.readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ');
      processes.set(Number(entry), {parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12])});
    } catch (e) {}
  }
  let ticks = 0;
  const pending = [pid];
  while (pending.length) {
    const current = pending.pop();
    ticks += processes.has(current) ? processes.get(current).ticks : 0;
    for (const [child, info] of processes) if (info.parent === current) pending.push(child);
  }
  return ticks;
}

const median = values => [...values].sort((a, b) => a - b)[values.length >> 1];

async function firstPictures(name, viewport) {
  const times = [];
  for (let visit = 0; visit < kVisits; ++visit) {
    const browser = await launch(`visit-${name}-${visit}`);
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => document.getElementById('screen').dataset.firstPictureMs, {timeout: 20000});
    times.push(Number(await page.$eval('#screen', canvas => canvas.dataset.firstPictureMs)));
    await browser.close();
  }
  times.sort((a, b) => a - b);
  console.log(`first picture after navigation, ${name}: median ${median(times)} ms, range ${times[0]} to ` +
              `${times[kVisits - 1]} ms over ${kVisits} fresh visits`);
}

async function main() {
  await firstPictures('desktop 1280 x 1100', kDesktop);
  await firstPictures('phone 390 x 844 at scale 3', kPhone);

  const browser = await launch('idle');
  const page = await browser.newPage();
  await page.setViewport(kDesktop);
  await page.goto(url, {waitUntil: 'load'});
  // A key press first, so that the page has its audio (suspended while silent).
  await page.keyboard.press('Shift');
  await sleep(8000);  // the title, then the menu
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const metric = async name => (await session.send('Performance.getMetrics')).metrics.find(m => m.name === name).value;
  const taskBefore = await metric('TaskDuration');
  const ticksBefore = treeTicks(browser.process().pid);
  await sleep(kIdleSeconds * 1000);
  const task = (await metric('TaskDuration')) - taskBefore;
  const ticks = treeTicks(browser.process().pid) - ticksBefore;
  console.log(`waiting at the menu for ${kIdleSeconds} s: the page's main thread busy ${(task * 1000).toFixed(1)} ms ` +
              `(${(task / kIdleSeconds * 100).toFixed(3)} % of one core); all of Chromium ${(ticks / hertz * 1000).toFixed(0)} ms ` +
              `(${(ticks / hertz / kIdleSeconds * 100).toFixed(2)} % of one core)`);

  // Races of the first two sample cars, each from the menu: S 1 Enter S 2
  // Enter, a key for the race screen, a key for the start; after the finish
  // a key brings the list back.
  const shares = [];
  const taskShares = [];
  const gifBytes = [];
  const wholeRaces = [];
  const longTasks = [];
  // The main thread's tasks of 50 ms and more (a picture late by a frame or
  // more), during the races.
  await page.evaluate(() => {
    window.racetimeLongTasks = [];
    new PerformanceObserver(list => list.getEntries().forEach(entry => window.racetimeLongTasks.push(entry.duration)))
        .observe({type: 'longtask'});
  });
  for (let race = 0; race < kRaces; ++race) {
    for (const key of ['S', '1', 'Enter', 'S', '2', 'Enter']) await page.keyboard.press(key);
    await sleep(1000);
    await page.keyboard.press('x');
    await sleep(1000);
    const wholeBefore = await metric('TaskDuration');
    await page.keyboard.press('x');
    await page.evaluate(() => { window.racetimeLongTasks.length = 0; });
    await sleep(kRaceDelayMillis);
    const raceTaskBefore = await metric('TaskDuration');
    const raceTicksBefore = treeTicks(browser.process().pid);
    await sleep(kRaceSeconds * 1000);
    taskShares.push(((await metric('TaskDuration')) - raceTaskBefore) / kRaceSeconds * 100);
    shares.push((treeTicks(browser.process().pid) - raceTicksBefore) / hertz / kRaceSeconds * 100);
    await sleep(3000);  // the finish
    wholeRaces.push(((await metric('TaskDuration')) - wholeBefore) * 1000);
    longTasks.push(...(await page.evaluate(() => window.racetimeLongTasks)));
    // The race's GIF, for Share race (a page that records races).
    gifBytes.push(await page.evaluate(() => typeof racetime.raceGif === 'undefined' || !racetime.raceGif ? 0
                                                                                                          : racetime.raceGif.size));
    await page.keyboard.press('x');
    await sleep(1000);
  }
  const list = values => values.map(v => v.toFixed(1)).join(', ');
  console.log(`during a race (${kRaces} races, ${kRaceSeconds} s of each): all of Chromium median ` +
              `${median(shares).toFixed(1)} % of one core (${list(shares)}); the page's main thread median ` +
              `${median(taskShares).toFixed(1)} % (${list(taskShares)})`);
  console.log(`a whole race, from its start key to about 2 s after its finish: the page's main thread busy median ` +
              `${median(wholeRaces).toFixed(0)} ms (${list(wholeRaces)})`);
  console.log(`during the races, from the start key to the finish: ${longTasks.length} main-thread tasks of 50 ms ` +
              `or more${longTasks.length ? ' (' + list(longTasks) + ' ms)' : ''}`);
  if (gifBytes.some(bytes => bytes > 0))
    console.log(`each race's GIF (Share race): ${gifBytes.join(', ')} bytes`);
  await browser.close();
}

main().catch(error => {
  console.error(error.stack || String(error));
  process.exit(1);
});
