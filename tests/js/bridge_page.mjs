// Renders the page bridge scripts the way the shell does and opens pages that receive them in
// headless Chromium. Pages come from routed fake origins, so no test touches the network.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const scriptDir = new URL('../../src/bridge/scripts/', import.meta.url);

export const HOSTED_URL = 'https://app.example.org/login';
export const LOCAL_URL = 'http://sorel.localhost/index.html';
// Twenty characters of the key alphabet, none of which needs escaping in a script.
export const TEST_KEY = 'aZ0.-:+=^!/*?&<>()[]';
export const FETCH_COMMAND = 'plugin:__SOREL_CHANNEL__|fetch';

export function readScript(name) {
    return readFileSync(new URL(name, scriptDir), 'utf8');
}

// The JSON text of the value as a single-quoted literal handed to JSON.parse.
export function scriptValue(value) {
    const json = JSON.stringify(value).replace(/[\\']/g, (c) => `\\${c}`);
    return `JSON.parse('${json}')`;
}

export function fillTemplate(template, { raw = {}, values = {} }) {
    let text = template;
    for (const [name, replacement] of Object.entries(raw)) {
        text = text.replaceAll(name, () => replacement);
    }
    for (const [name, value] of Object.entries(values)) {
        text = text.replaceAll(name, () => scriptValue(value));
    }
    return text;
}

export function wrapModule(body) {
    return `(function () {\n${body}\n})();`;
}

// The scripts a web view receives, window.ipc first: WebView2's object, or WebKit's ('webkit').
export function renderBridgeScripts({
    key = TEST_KEY,
    osName = 'windows',
    channel = 'webview2',
    protocol = 'http',
    windowLabel = 'main',
    webviewLabel = 'main',
    freezePrototype = false,
    pattern = { pattern: 'brownfield' },
} = {}) {
    const transport = fillTemplate(readScript('request_transport.js'), {
        raw: { __RAW_process_ipc_message_fn__: readScript('process_ipc_message.js') },
        values: {
            __TEMPLATE_os_name__: osName,
            __TEMPLATE_fetch_channel_data_command__: FETCH_COMMAND,
            __TEMPLATE_invoke_key__: key,
        },
    });
    const metadata = fillTemplate(readScript('metadata.js'), {
        values: {
            __TEMPLATE_window_label__: windowLabel,
            __TEMPLATE_webview_label__: webviewLabel,
        },
    });
    const core = fillTemplate(readScript('core.js'), {
        raw: { __RAW_freeze_prototype__: freezePrototype ? 'Object.freeze(Object.prototype)' : '' },
        values: {
            __TEMPLATE_pattern__: pattern,
            __TEMPLATE_os_name__: osName,
            __TEMPLATE_protocol__: protocol,
        },
    });
    const path = fillTemplate(readScript('path.js'), {
        values: { __TEMPLATE_sep__: '\\', __TEMPLATE_delimiter__: ';' },
    });
    const windowModule = fillTemplate(readScript('window.js'), {
        values: { __TEMPLATE_os_name__: osName },
    });
    const channelObject =
        channel === 'webkit' ? readScript('ipc_object_webkit.js') : readScript('ipc_object.js');
    return [
        channelObject.replace(/\n$/, ''),
        readScript('marker.js'),
        transport,
        metadata,
        core,
        wrapModule(path),
        wrapModule(readScript('event.js')),
        wrapModule(windowModule),
    ];
}

export async function launchBrowser() {
    const userDataDir = mkdtempSync(join(tmpdir(), 'fendrel-chromium-'));
    const context = await chromium.launchPersistentContext(userDataDir, {
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: [
            '--no-sandbox',
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
        ],
    });
    return {
        context,
        async close() {
            await context.close();
            rmSync(userDataDir, { recursive: true, force: true });
        },
    };
}

// Header set of a scheme answer; every answer lets pages of any origin read it.
const corsHeaders = {
    'Access-Control-Allow-Origin': '*',
    'Access-Control-Expose-Headers': 'Sorel-Response',
};

export const answers = {
    ok: (value) => ({
        status: 200,
        headers: { ...corsHeaders, 'Sorel-Response': 'ok', 'Content-Type': 'application/json' },
        body: JSON.stringify(value),
    }),
    bytes: (bytes) => ({
        status: 200,
        headers: {
            ...corsHeaders,
            'Sorel-Response': 'ok',
            'Content-Type': 'application/octet-stream',
        },
        body: Buffer.from(bytes),
    }),
    error: (value) => ({
        status: 200,
        headers: { ...corsHeaders, 'Sorel-Response': 'error', 'Content-Type': 'application/json' },
        body: JSON.stringify(value),
    }),
    failure: (status, text) => ({
        status,
        headers: { ...corsHeaders, 'Content-Type': 'text/plain' },
        body: text,
    }),
};

// Opens a page at `url` that gets `scripts` before its own. `scheme` answers each request on the
// ipc scheme: { method, url, headers, body } to { status, headers, body }, 'abort' for a network
// failure, or null to leave it unanswered. `message` receives each text posted through
// window.chrome.webview.postMessage. `reply`, when given, plays WebKit's reply-capable handler
// (window.webkit.messageHandlers.ipc.postMessage) in every frame: it receives each posted text
// and the frame's address, and what it returns settles the promise postMessage returned.
// `frames` maps addresses to the HTML served there, for frames of the page.
export async function openBridgePage(
    context,
    {
        url = HOSTED_URL,
        scripts = renderBridgeScripts(),
        beforeScripts = [],
        html = '<!doctype html><title>page</title><body></body>',
        pageHeaders = {},
        scheme = async () => null,
        message = async () => {},
        reply = null,
        frames = {},
    } = {},
) {
    const page = await context.newPage();
    const schemeRequests = [];
    const messages = [];
    const consoleMessages = [];
    page.on('console', (entry) => consoleMessages.push({ type: entry.type(), text: entry.text() }));

    // The engines' message channels: each a function of the test, and the object pages call.
    const channels = [
        [
            '__testWebviewPostMessage',
            'window.chrome = window.chrome || {};' +
                'window.chrome.webview = { postMessage: (s) => window.__testWebviewPostMessage(s) };',
            (text) => message(text, page),
        ],
    ];
    if (reply) {
        channels.push([
            '__testWebkitPostMessage',
            'window.webkit = { messageHandlers: { ipc: { postMessage: (s) => ' +
                'window.__testWebkitPostMessage(s, location.href) } } };',
            (text, frameUrl) => reply(text, frameUrl),
        ]);
    }
    for (const [name, content, handle] of channels) {
        await page.exposeFunction(name, async (...args) => {
            messages.push(args[0]);
            return handle(...args);
        });
        await page.addInitScript({ content });
    }
    for (const content of [...beforeScripts, ...scripts]) {
        await page.addInitScript({ content });
    }

    // Later routes win: anything not served below is refused rather than fetched.
    await page.route('**/*', (route) => route.abort());
    const origin = new URL(url).origin;
    await page.route(`${origin}/**`, (route) =>
        route.fulfill({
            status: 200,
            headers: { 'Content-Type': 'text/html', ...pageHeaders },
            body: html,
        }),
    );
    for (const [frameUrl, frameHtml] of Object.entries(frames)) {
        await page.route(frameUrl, (route) =>
            route.fulfill({ status: 200, headers: { 'Content-Type': 'text/html' }, body: frameHtml }),
        );
    }
    await page.route('http://ipc.localhost/**', async (route) => {
        const request = route.request();
        const record = {
            method: request.method(),
            url: request.url(),
            headers: await request.allHeaders(),
            body: request.postDataBuffer() ?? Buffer.alloc(0),
        };
        schemeRequests.push(record);
        const answer = await scheme(record, page);
        // No answer: the request stays open, as it does when the shell drops its responder.
        if (answer === 'abort') {
            await route.abort();
        } else if (answer) {
            await route.fulfill(answer);
        }
    });

    await page.goto(url);
    return { page, schemeRequests, messages, consoleMessages };
}

// Waits until `predicate` holds, polling; fails with `what` when it does not within the limit.
export async function waitFor(predicate, what, limitMs = 5000) {
    const end = Date.now() + limitMs;
    while (!(await predicate())) {
        if (Date.now() > end) {
            throw new Error(`timed out waiting for ${what}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 10));
    }
}

// A fault that makes a page wait forever fails its test instead of stalling the run.
export const limits = { timeout: 60_000 };
