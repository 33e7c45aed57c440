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

function launch(profile) {
  const args = ['--disable-gpu', '--window-size=1280,1100', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: process.env.RACETIME_CHROMIUM || '/usr/bin/chromium', headless: true, args,
                           userDataDir: path.join(work, profile)});
}

// CPU ticks (user + system) of a process and all its descendants.
function treeTicks(pid) {
  const children = execFileSync('ps', ['-o', 'pid=', '--ppid', String(pid)]).toString().split(/\s+/).filter(Boolean);
  let ticks = 0;
  try {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    ticks = Number(fields[11]) + Number(fields[12]);
  } catch (e) {}
  for (const child of children) {
    try { ticks += treeTicks(Number(child)); } catch (e) {}
  }
  return ticks;
}

async function main() {
  const times = [];
  for (let visit = 0; visit < kVisits; ++visit) {
    const browser = await launch('visit' + visit);
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 1100});
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => document.getElementById('screen').dataset.firstPictureMs, {timeout: 20000});
    times.push(Number(await page.$eval('#screen', canvas => canvas.dataset.firstPictureMs)));
    await browser.close();
  }
  times.sort((a, b) => a - b);
  console.log(`first picture after navigation: median ${times[kVisits >> 1]} ms, range ${times[0]} to ${times[kVisits - 1]} ms over ${kVisits} fresh visits`);

  const browser = await launch('idle');
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 1100});
  await page.goto(url, {waitUntil: 'load'});
  // A key press first, so that the page has its audio (suspended while silent).
  await page.keyboard.press('Shift');
  await new Promise(resolve => setTimeout(resolve, 8000));  // the title, then the menu
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const metric = async name => (await session.send('Performance.getMetrics')).metrics.find(m => m.name === name).value;
  const taskBefore = await metric('TaskDuration');
  const ticksBefore = treeTicks(browser.process().pid);
  await new Promise(resolve => setTimeout(resolve, kIdleSeconds * 1000));
  const task = (await metric('TaskDuration')) - taskBefore;
  const ticks = treeTicks(browser.process().pid) - ticksBefore;
  const hertz = Number(execFileSync('getconf', ['CLK_TCK']).toString());
  console.log(`waiting at the menu for ${kIdleSeconds} s: the page's main thread busy ${(task * 1000).toFixed(1)} ms ` +
              `(${(task / kIdleSeconds * 100).toFixed(3)} % of one core); all of Chromium ${(ticks / hertz * 1000).toFixed(0)} ms ` +
              `(${(ticks / hertz / kIdleSeconds * 100).toFixed(2)} % of one core)`);
  await browser.close();
}

main().catch(error => {
  console.error(error.stack || String(error));
  process.exit(1);
});
