// Speaks to the native test host (tests/bridge-host), which runs the shell's page bridge behind a
// JSON-lines protocol, and connects pages to it: scheme requests and posted messages go to the
// host, and the scripts it answers with are evaluated in the page.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { openBridgePage } from './bridge_page.mjs';

// The host binary of the native build, or null when it has not been built.
export function findBridgeHost() {
    if (process.env.FENDREL_BRIDGE_HOST) {
        return existsSync(process.env.FENDREL_BRIDGE_HOST) ? process.env.FENDREL_BRIDGE_HOST : null;
    }
    const buildDir =
        process.env.FENDREL_BUILD_DIR ??
        fileURLToPath(new URL('../../build/native', import.meta.url));
    const candidate = join(buildDir, 'tests', 'bridge-host', 'bridge-host');
    return existsSync(candidate) ? candidate : null;
}

export class BridgeHost {
    #process;
    #nextId = 1;
    #listeners = new Map();
    #stderr = '';
    #exited;

    constructor(path, args = []) {
        this.#process = spawn(path, args, { stdio: ['pipe', 'pipe', 'pipe'] });
        this.#process.stderr.setEncoding('utf8');
        this.#process.stderr.on('data', (chunk) => {
            this.#stderr += chunk;
        });
        this.#exited = new Promise((resolve) => this.#process.on('exit', resolve));
        const lines = createInterface({ input: this.#process.stdout });
        lines.on('line', (line) => {
            if (line.trim() === '') {
                return;
            }
            const answer = JSON.parse(line);
            this.#listeners.get(answer.id)?.(answer);
        });
    }

    // What the host wrote to its standard error stream so far.
    get stderr() {
        return this.#stderr;
    }

    // Sends one request. Resolves with the first answer line; every line with the request's id,
    // the first included, also goes to `onLine`.
    request(body, onLine = () => {}) {
        const id = this.#nextId++;
        return new Promise((resolve) => {
            let first = true;
            this.#listeners.set(id, (answer) => {
                onLine(answer);
                if (first) {
                    first = false;
                    resolve(answer);
                }
            });
            this.#process.stdin.write(`${JSON.stringify({ id, ...body })}\n`);
        });
    }

    async close() {
        this.#process.stdin.end();
        const timer = setTimeout(() => this.#process.kill(), 5000);
        await this.#exited;
        clearTimeout(timer);
    }
}

// Opens a page whose bridge is the host's own: its scripts, its scheme answers, its message
// answers. `alterScheme` may change a scheme request before the host sees it.
export async function openHostPage(
    context,
    host,
    { url, pageHeaders = {}, scripts, alterScheme = (request) => request } = {},
) {
    const pageScripts = scripts ?? (await host.request({ kind: 'scripts' })).scripts;
    // Answer scripts of one page run one after another, in the order the host wrote them; a
    // script that fails is recorded for the test to see.
    let evaluation = Promise.resolve();
    const evalErrors = [];
    const evaluateAnswer = (page) => (answer) => {
        for (const script of answer.eval ?? []) {
            evaluation = evaluation
                .then(() => page.evaluate(script))
                .catch((error) => {
                    if (!page.isClosed()) {
                        evalErrors.push({ script, error: String(error) });
                    }
                });
        }
    };
    const session = await openBridgePage(context, {
        url,
        pageHeaders,
        scripts: pageScripts,
        scheme: async (record, page) => {
            const request = alterScheme(record);
            const answer = await host.request(
                {
                    kind: 'scheme',
                    method: request.method,
                    url: request.url,
                    headers: request.headers,
                    body_b64: request.body.toString('base64'),
                },
                evaluateAnswer(page),
            );
            if (answer.none) {
                return null;
            }
            return {
                status: answer.status,
                headers: answer.headers,
                body: Buffer.from(answer.body_b64 ?? '', 'base64'),
            };
        },
        message: async (text, page) => {
            await host.request({ kind: 'message', url: page.url(), text }, evaluateAnswer(page));
        },
    });
    return { ...session, evalErrors };
}
