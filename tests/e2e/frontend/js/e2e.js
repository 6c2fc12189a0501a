// Exercises the host from the page and keeps what it saw in window.__e2e, which the
// test reads back.
(function () {
  'use strict';
  const state = { resources: {}, replies: {}, resume: [], frame: null, started: Date.now(), done: false };
  window.__e2e = state;
  const host = window.chrome.webview;
  const waiting = new Map();

  host.addEventListener('message', (event) => {
    const reply = JSON.parse(event.data);
    const key = reply.requestId || reply.type;
    state.replies[key] = reply;
    const resolve = waiting.get(key);
    if (resolve) { waiting.delete(key); resolve(reply); }
  });

  function ask(type, members, key) {
    const requestId = key || type;
    return new Promise((resolve) => {
      waiting.set(type === 'auth_challenge' ? 'auth_response' : requestId, resolve);
      host.postMessage(Object.assign({ type, requestId }, members));
      setTimeout(() => resolve(null), 4000);
    });
  }

  async function probe(path) {
    try {
      const response = await fetch(path);
      const body = await response.text();
      state.resources[path] = { status: response.status, type: response.headers.get('Content-Type'),
                                cache: response.headers.get('Cache-Control'), length: body.length,
                                isIndex: body.startsWith('<!DOCTYPE html>') };
    } catch (e) {
      state.resources[path] = { error: String(e) };
    }
  }

  // The test asks through the page after trying to take it elsewhere.
  state.ask = ask;

  window.addEventListener('pcSystemResume', () => state.resume.push(Date.now()));

  // The front end's communication module, where the host's resume listener looks for
  // it: each call is reported to the host through the bridge.
  window.commModuleInstance = {
    handleSystemResume() { host.postMessage({ type: 'e2e_resume_handled', requestId: String(Date.now()) }); },
  };

  // A frame of another origin tries every way to reach the host.
  window.addEventListener('message', (event) => { if (event.data && event.data.frame) state.frame = event.data.frame; });

  async function run() {
    // The first message: the host takes the overlay away.
    await ask('image_save', { imageData: 'data:image/png;base64,iVBORw0KGgo=', fileName: 'e2e_shot.png', albumName: 'E2E Album' }, 'shot');
    for (const path of ['css/e2e.css', 'js/e2e.js', 'img/logo.svg', 'fonts/console-mono.ttf', 'no/such/page', 'missing.js'])
      await probe(path);
    await ask('alarm_photo_save', { photoData: 'data:image/png;base64,iVBORw0KGgo=', alarmId: 'E2E', deviceId: 'DEV',
                                    mimetype: 'image/png', timestamp: Date.now() }, 'photo');
    // A frame of another origin: a sandboxed one (frames stay on the virtual origin).
    const frame = document.createElement('iframe');
    frame.sandbox = 'allow-scripts';
    frame.src = 'frame.html';
    document.body.appendChild(frame);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    state.done = true;
  }
  run();
})();
