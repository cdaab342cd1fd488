// Runs the web build in one browser for one window test, as the program would run natively: this
// process stands for the program. Its stdout is what the page shows as the program's output, and
// it exits with the status the page shows, once it shows one. The test drives it meanwhile
// through the socket on fd 3 (protocol.js). When the test closes its end, the run ends.
//
// node driver.js CONFIG, CONFIG being JSON: browser ("chromium" or "firefox"), executable, web
// (the folder to serve), directory (this run's own, for the profile and the browser's
// temporary files), arguments, environment ({"NAME": "value"}), scale (device pixels per CSS
// pixel), linger (whether the run stays, to be asked about the page, after the program
// ended, until the test lets go) and still (how many milliseconds the browser's processes may
// stand still, using no processor time, on their way out before they are killed).
//
// Nothing here has a time limit of its own: the browser's start can take minutes on two loaded
// cores, and the test, which follows this process's processor time, is the one that gives up.
"use strict";

const fs = require("fs");
const http = require("http");
const net = require("net");
const path = require("path");
const puppeteer = require("puppeteer-core");
const {frame, endLine} = require("./protocol");

const config = JSON.parse(process.argv[2]);
// Any path: the page has to work wherever a static host puts it.
const kBase = "/any/path/to/ovalith/";
const kTypes = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"};

// Half open: the test's end of input is the signal to end, and the answer stays to be written.
const control = new net.Socket({fd: 3, readable: true, writable: true, allowHalfOpen: true});

const answer = (ok, payload) => control.write(frame(ok, payload));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Serves the build's folder, and only that, under kBase on a free port of 127.0.0.1.
function serve() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    let name = url.pathname.startsWith(kBase) ? url.pathname.slice(kBase.length) : null;
    if (name === "") name = "index.html";
    const file = name === null || name.includes("/") ? null : path.join(config.web, name);
    fs.readFile(file ?? "", (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {"Content-Type": kTypes[path.extname(file)] ?? "application/octet-stream"});
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The browser is started through setpriv so that it dies with this process, even when this one
// is killed; its own helper processes end when it does. It gets no end of the test's socket. Its
// home and temporary files are this run's folder, never the user's.
function launchOptions() {
  const wrapper = path.join(config.directory, "browser");
  fs.writeFileSync(wrapper, `#!/bin/sh\nexec setpriv --pdeathsig KILL -- ${config.executable} "$@" 3>&-\n`,
                   {mode: 0o755});
  const env = {
    ...process.env,
    HOME: config.directory,
    TMPDIR: config.directory,
    XDG_CACHE_HOME: path.join(config.directory, "cache"),
    XDG_CONFIG_HOME: path.join(config.directory, "config"),
    DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent",
  };
  // No time limit on the start or on any request to the browser (0 is none).
  const common = {
    executablePath: wrapper,
    userDataDir: path.join(config.directory, "profile"),
    env,
    timeout: 0,
    protocolTimeout: 0,
  };
  if (config.browser === "firefox") {
    // Headless Firefox has no WebGL here; the test gives it an X server of its own.
    return {...common, browser: "firefox", headless: false};
  }
  const args = ["--disable-component-update", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid() === 0) args.push("--no-sandbox");
  return {...common, browser: "chrome", headless: true, args};
}

// Runs in the page before its own scripts, never part of it: hands the program its command line
// and environment, keeps the canvas's drawing buffer for a read back, notes when the program
// presents each frame (each task that draws on its canvas), notes how many it had presented when
// a click reached the Close control and can hold every timer callback, which freezes the
// program, since it runs only in the callbacks that end its sleeps.
function instrument(programArguments, environment) {
  let module;
  Object.defineProperty(window, "Module", {
    configurable: true,
    get: () => module,
    set(value) {
      module = value;
      module.arguments = programArguments;
      module.preRun = [].concat(module.preRun ?? [], () => Object.assign(ENV, environment));
    },
  });

  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attributes) {
    return getContext.call(this, type, {...attributes, preserveDrawingBuffer: true});
  };

  const probe = {frames: [], paused: false, held: [], closedAt: null};
  let drawing = false;
  const countFrame = function () {
    if (!drawing && this.canvas === document.getElementById("canvas")) {
      drawing = true;
      probe.frames.push(performance.now());
      queueMicrotask(() => (drawing = false));
    }
  };
  for (const prototype of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
    for (const name of ["drawArrays", "drawElements"]) {
      const draw = prototype[name];
      prototype[name] = function (...args) {
        countFrame.call(this);
        return draw.apply(this, args);
      };
    }
  }

  // Before the page's own handler: whatever the page then takes to queue the close is the
  // program's.
  window.addEventListener("click", (event) => {
    if (event.target.id === "close") probe.closedAt = probe.frames.length;
  }, true);

  const setTimeout = window.setTimeout.bind(window);
  window.setTimeout = (callback, delay, ...args) =>
    setTimeout(() => (probe.paused ? probe.held.push(() => callback(...args)) : callback(...args)), delay);
  probe.resume = () => {
    probe.paused = false;
    for (const callback of probe.held.splice(0)) setTimeout(callback, 0);
  };
  Object.defineProperty(window, "ovalithProbe", {value: probe});
}

// The processor time, in clock ticks, that the processes of process group `group` have used so
// far; -1 once none is left.
function groupTicks(group) {
  let ticks = -1;
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue;  // gone meanwhile
    }
    // After the command's closing parenthesis: state, ppid, pgrp, ..., utime and stime (14, 15).
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    if (Number(fields[2]) === group) ticks = Math.max(ticks, 0) + Number(fields[11]) + Number(fields[12]);
  }
  return ticks;
}

// The browser's helpers outlive its main process for a moment, writing into the profile: it is
// closed once none of its process group is left. They are killed only once they have used no
// processor time for config.still: on loaded cores their way out only takes longer.
async function closeBrowser(browser) {
  const group = browser.process()?.pid;
  await browser.close().catch(() => {});
  if (!group) return;
  let seen = groupTicks(group);
  let movedAt = Date.now();
  for (let ticks = seen; ticks >= 0; ticks = groupTicks(group)) {
    if (ticks !== seen) {
      seen = ticks;
      movedAt = Date.now();
    } else if (Date.now() - movedAt > config.still) {
      try {
        process.kill(-group, "SIGKILL");
      } catch {
        // gone meanwhile
      }
    }
    await sleep(20);
  }
}

async function main() {
  const server = await serve();
  const browser = await puppeteer.launch(launchOptions());
  const page = (await browser.pages())[0] ?? (await browser.newPage());
  page.setDefaultTimeout(0);
  const logged = [];
  const requests = [];
  page.on("console", (message) => {
    if (message.type() === "log") logged.push(message.text());
  });
  page.on("request", (request) => requests.push(request.url()));
  await page.setViewport({width: 1024, height: 768, deviceScaleFactor: config.scale});
  await page.evaluateOnNewDocument(instrument, config.arguments, config.environment);
  const url = `http://127.0.0.1:${server.address().port}${kBase}`;
  await page.goto(url);

  // The run ends when the program does, or, lingering, when the test lets go: the page's output
  // goes to stdout, the browser is closed, the test is told how many frames the program presented
  // and this process exits with the program's status.
  let queue = Promise.resolve();
  let ending = false;
  let finalStatus = null;
  const end = async (status) => {
    if (ending) return;
    ending = true;
    const output = await page.$eval("#output", (element) => element.textContent).catch(() => "");
    const presents = await page.evaluate(() => ovalithProbe.frames.length).catch(() => -1);
    await new Promise((resolve) => process.stdout.write(output, resolve));
    // Requests under way finish on the page, which is still there.
    await queue;
    await closeBrowser(browser);
    server.close();
    await new Promise((resolve) => control.end(endLine(presents), resolve));
    process.exit(status);
  };

  const requestsAnswer = () => JSON.stringify({base: url, requests});
  const handlers = {
    title: () => page.title(),
    status: () => page.$eval("#status", (element) => element.textContent),
    size: () => page.$eval("#canvas", (canvas) => {
      const box = canvas.getBoundingClientRect();
      return `${box.width} ${box.height}`;
    }),
    // The browser's own PNG, as it made it: the test decodes it.
    grab: async () => Buffer.from(await (await page.$("#canvas")).screenshot({type: "png"})),
    // The frames presented when the click reached the page: the time the driver takes to get it
    // there is not the program's. Polled, as the click may be answered before it is dispatched.
    close: async () => {
      await page.evaluate(() => (ovalithProbe.closedAt = null));
      await page.click("#close");
      for (;;) {
        const over = ending;
        const at = await page.evaluate(() => ovalithProbe.closedAt);
        if (at !== null) return String(at);
        if (over) throw new Error("the click never reached the Close control");
        await sleep(5);
      }
    },
    presents: () => page.evaluate(() => ovalithProbe.frames.length).then(String),
    // Done once the program's next wake-up is held: then it runs no more until resumed. Polled
    // from here, as a poll in the page would be held too.
    pause: async () => {
      await page.evaluate(() => (ovalithProbe.paused = true));
      while (!(await page.evaluate(() => ovalithProbe.held.length > 0))) {
        if (ending) throw new Error("the program ended");
        await sleep(5);
      }
      return "";
    },
    // When each frame was presented, in milliseconds since the page was opened.
    frames: () => page.evaluate(() => JSON.stringify(ovalithProbe.frames)),
    resume: () => page.evaluate(() => ovalithProbe.resume()).then(() => ""),
    console: () => logged.join("\n"),
    requests: requestsAnswer,
    evaluate: (expression) => page.evaluate(expression).then((value) => JSON.stringify(value ?? null)),
  };

  // Requests one at a time, in order.
  let pending = "";
  control.on("data", (chunk) => {
    pending += chunk;
    let newline;
    while ((newline = pending.indexOf("\n")) >= 0) {
      const line = pending.slice(0, newline);
      pending = pending.slice(newline + 1);
      const space = line.indexOf(" ");
      const [name, argument] = space < 0 ? [line, ""] : [line.slice(0, space), line.slice(space + 1)];
      queue = queue.then(async () => {
        try {
          const handler = handlers[name];
          if (!handler) throw new Error(`no request ${name}`);
          answer(true, await handler(argument));
        } catch (error) {
          answer(false, String(error?.message ?? error));
        }
      });
    }
  });
  control.on("end", () => end(finalStatus ?? 125));
  control.on("error", () => end(finalStatus ?? 125));

  // The program's end, as the page shows it.
  while (finalStatus === null && !ending) {
    const shown = await page.$eval("#status", (element) => element.textContent).catch(() => "");
    const exited = /^exited with status (\d+)$/.exec(shown);
    if (exited) {
      finalStatus = Number(exited[1]);
    } else if (shown.startsWith("aborted")) {
      process.stderr.write(`the page shows: ${shown}\n`);
      finalStatus = 134;
    } else {
      await sleep(20);
    }
  }
  if (finalStatus !== null && !config.linger) end(finalStatus);
}

main().catch((error) => {
  process.stderr.write(`browser driver: ${error?.stack ?? error}\n`);
  process.exit(125);
});
