// The console: every request type of the host bridge, each with a visible result.
(function () {
  'use strict';

  const REPLY_TIMEOUT_MS = 3000;
  const host = window.chrome && window.chrome.webview;
  const pending = new Map();  // requestId -> {type, resolve, timer}
  let nextId = 1;

  const $ = (id) => document.getElementById(id);

  function log(kind, text) {
    const item = document.createElement('li');
    item.className = kind;
    const time = new Date().toLocaleTimeString();
    item.textContent = `${time} ${kind === 'out' ? '→' : kind === 'in' ? '←' : '✕'} ${text}`;
    const list = $('log');
    list.prepend(item);
    while (list.children.length > 80) list.lastChild.remove();
  }

  function shorten(text, max = 160) {
    return text.length > max ? text.slice(0, max) + `… (${text.length} chars)` : text;
  }

  // The reply of auth_challenge carries no requestId; it is matched by its type.
  function replyTypeOf(type) {
    return type === 'auth_challenge' ? 'auth_response' : type + '_response';
  }

  // Sends one request; resolves with the parsed reply, or null when none came.
  function request(type, members) {
    const requestId = `c${Date.now().toString(36)}-${nextId++}`;
    const message = Object.assign({ type, requestId }, members);
    return new Promise((resolve) => {
      if (!host) {
        log('miss', `${type}: no host bridge in this browser`);
        resolve(null);
        return;
      }
      const timer = setTimeout(() => {
        pending.delete(requestId);
        log('miss', `${type}: no reply`);
        resolve(null);
      }, REPLY_TIMEOUT_MS);
      pending.set(requestId, { type, resolve, timer });
      log('out', shorten(JSON.stringify(message)));
      host.postMessage(message);
    });
  }

  function onHostMessage(event) {
    let reply;
    try {
      reply = typeof event.data === 'string' ? JSON.parse(event.data) : event.data;
    } catch (e) {
      log('miss', 'unreadable host message: ' + shorten(String(event.data)));
      return;
    }
    // The seed is a secret of the build: it is used, never shown.
    const shown = reply && typeof reply.seed === 'string' ? Object.assign({}, reply, { seed: '[hidden]' }) : reply;
    log('in', shorten(JSON.stringify(shown)));
    let key = reply && reply.requestId;
    if (!pending.has(key)) {
      key = [...pending.keys()].find((id) => replyTypeOf(pending.get(id).type) === (reply && reply.type));
    }
    const entry = key !== undefined && pending.get(key);
    if (!entry) return;
    pending.delete(key);
    clearTimeout(entry.timer);
    entry.resolve(reply);
  }

  function show(element, reply, okText) {
    element.classList.remove('ok', 'bad');
    if (!reply) {
      element.textContent = 'no reply';
      element.classList.add('bad');
      return false;
    }
    if (!reply.ok) {
      element.textContent = 'error: ' + (reply.error || 'unknown');
      element.classList.add('bad');
      return false;
    }
    element.textContent = okText;
    element.classList.add('ok');
    return true;
  }

  // ---- authentication

  async function getSeed() {
    const reply = await request('auth_seed_request', {});
    show($('seed-out'), reply, reply && reply.ok ? `received (${reply.seed.length} characters, not shown)` : '');
  }

  async function answerChallenge() {
    const challenge = {
      timestamp: Date.now(),
      random: Array.from(crypto.getRandomValues(new Uint8Array(8)), (b) => b.toString(16).padStart(2, '0')).join(''),
    };
    $('challenge-in').textContent = `${challenge.timestamp} / ${challenge.random}`;
    const reply = await request('auth_challenge', {
      Webdata: { challenge, clientType: 'pc', identifier: $('identifier').value },
    });
    show($('challenge-out'), reply, reply && reply.ok ? reply.response : '');
  }

  async function makeToken() {
    const reply = await request('generate_token', { identifier: $('identifier').value });
    show($('token-out'), reply, reply && reply.ok ? reply.token : '');
  }

  // ---- alarm photos

  let sketchCount = 0;
  function drawSketch() {
    const canvas = $('sketch');
    const g = canvas.getContext('2d');
    const hue = (sketchCount++ * 67) % 360;
    const sky = g.createLinearGradient(0, 0, 0, canvas.height);
    sky.addColorStop(0, `hsl(${hue}, 70%, 55%)`);
    sky.addColorStop(1, `hsl(${(hue + 40) % 360}, 70%, 30%)`);
    g.fillStyle = sky;
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = 'rgba(255,255,255,0.9)';
    g.beginPath();
    g.arc(60, 70, 34, 0, Math.PI * 2);
    g.fill();
    g.strokeStyle = `hsl(${hue}, 60%, 25%)`;
    g.lineWidth = 5;
    g.lineCap = 'round';
    const now = new Date();
    const hand = (angle, length) => {
      g.beginPath();
      g.moveTo(60, 70);
      g.lineTo(60 + Math.sin(angle) * length, 70 - Math.cos(angle) * length);
      g.stroke();
    };
    hand(((now.getHours() % 12) / 12) * Math.PI * 2, 18);
    hand((now.getMinutes() / 60) * Math.PI * 2, 27);
    g.fillStyle = '#fff';
    g.font = '700 18px "Console Mono", monospace';
    g.fillText(`ALARM ${$('alarm-id').value}`, 108, 62);
    g.font = '700 13px "Console Mono", monospace';
    g.fillText(now.toLocaleTimeString(), 108, 86);
    g.fillText(`device ${$('device-id').value}`, 108, 106);
  }

  async function savePhoto() {
    const reply = await request('alarm_photo_save', {
      photoData: $('sketch').toDataURL('image/png'),
      alarmId: $('alarm-id').value,
      deviceId: $('device-id').value,
      mimetype: 'image/png',
      timestamp: Date.now(),
    });
    show($('photo-status'), reply, reply && reply.ok ? `saved ${reply.fileName}` : '');
    if (reply && reply.ok) await listPhotos();
  }

  async function listPhotos() {
    const reply = await request('alarm_photo_list', { deviceId: $('device-id').value });
    const gallery = $('gallery');
    if (!reply || !reply.ok) {
      show($('photo-status'), reply, '');
      return;
    }
    gallery.replaceChildren();
    const photos = reply.photos || [];
    if (!photos.length) $('photo-status').textContent = 'no photos for this device yet';
    for (const photo of photos) {
      const item = document.createElement('li');
      const img = document.createElement('img');
      img.alt = photo.fileName;
      const caption = document.createElement('div');
      caption.textContent = `${photo.fileName} · ${photo.fileSize ?? '?'} B`;
      const remove = document.createElement('button');
      remove.className = 'small';
      remove.textContent = 'Delete';
      remove.addEventListener('click', () => deletePhoto(photo));
      item.append(img, caption, remove);
      gallery.append(item);
      // Each picture is read back through the host.
      request('alarm_photo_get', { alarmId: photo.alarmId || '', deviceId: photo.deviceId || '', filePath: photo.filePath })
        .then((got) => {
          if (got && got.ok) img.src = got.photoData;
          else caption.textContent += got ? ' (unreadable)' : ' (no reply)';
        });
    }
  }

  async function deletePhoto(photo) {
    const reply = await request('alarm_photo_delete', {
      alarmId: photo.alarmId || '',
      deviceId: photo.deviceId || '',
      filePath: photo.filePath,
      fileName: photo.fileName,
    });
    show($('photo-status'), reply, reply && reply.ok ? `deleted ${photo.fileName}` : '');
    if (reply && reply.ok) await listPhotos();
  }

  // ---- screenshot: the console's state drawn as a picture

  async function saveScreenshot() {
    const canvas = document.createElement('canvas');
    canvas.width = 640;
    canvas.height = 360;
    const g = canvas.getContext('2d');
    g.fillStyle = '#f3f4f6';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = '#1f2937';
    g.font = '700 22px "Console Mono", monospace';
    g.fillText('Pellokin console', 24, 40);
    g.font = '700 13px "Console Mono", monospace';
    const lines = [
      `time     ${new Date().toISOString()}`,
      `response ${$('challenge-out').textContent}`,
      `token    ${$('token-out').textContent}`,
      `photos   ${$('gallery').children.length}`,
    ];
    lines.forEach((line, i) => g.fillText(line.slice(0, 80), 24, 80 + i * 22));
    g.drawImage($('sketch'), 24, 200, 180, 120);
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\..*/, '').replace('T', '_');
    const reply = await request('image_save', {
      imageData: canvas.toDataURL('image/png'),
      fileName: `console_${stamp}.png`,
      albumName: $('album-name').value,
    });
    show($('album-status'), reply, reply && reply.ok ? `saved ${reply.filePath}` : '');
  }

  // ---- system resume

  let resumes = 0;
  function noteResume(way) {
    resumes += 1;
    const badge = $('resume-state');
    badge.textContent = `resume #${resumes} at ${new Date().toLocaleTimeString()} (${way})`;
    badge.classList.add('fresh');
    setTimeout(() => badge.classList.remove('fresh'), 4000);
  }
  // The host's listener, when it is installed in this document, calls this module.
  window.commModuleInstance = { handleSystemResume: () => noteResume('module') };
  window.addEventListener('pcSystemResume', () => {
    if (!window.__pcSystemResumeListenerInstalled) noteResume('event');
  });

  // ---- start

  const actions = {
    seed: getSeed,
    challenge: answerChallenge,
    token: makeToken,
    redraw: drawSketch,
    'photo-save': savePhoto,
    'photo-list': listPhotos,
    screenshot: saveScreenshot,
  };
  document.addEventListener('click', (event) => {
    const action = event.target.closest && event.target.closest('button[data-action]');
    if (action) actions[action.dataset.action]();
  });

  if (host) host.addEventListener('message', onHostMessage);
  $('host-state').textContent = host ? 'host bridge present' : 'no host bridge (plain browser)';
  drawSketch();
  // The first request also tells the host that the page is up.
  listPhotos().then(() => {
    if (host) {
      $('host-state').textContent = 'host bridge ready';
      $('host-state').classList.add('ready');
    }
  });
  document.fonts && document.fonts.ready.then(drawSketch);
})();
