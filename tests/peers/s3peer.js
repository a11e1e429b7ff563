'use strict';
// Loopback S3-compatible store for the object-store tests.
//
//   node s3peer.js --dir DIR --bucket NAME [--bucket NAME...]
//                  --key-id ID --secret SECRET [--endpoint vela.test] [--lifetime 120]
//                  [--like-service yes]
//
// Listens on a free port of 127.0.0.1 and prints "LISTENING <port>" once it
// accepts requests; every request that reaches it is printed as one line
// "REQUEST <json>" (method, url, headers) so that tests can see what was
// sent. Only the given key pair is accepted. Buckets are addressed by virtual
// host, "<bucket>.s3.<endpoint>"; tests reach it by using it as their HTTP
// proxy, so no name has to resolve.
//
// Two things s3rver reads otherwise than the real service, which
// "--like-service yes" puts right: it checks the signature of a bucket-level
// request (a listing) against the resource "/bucket", where the service
// signs "/bucket/" for a virtual-host address; and it undoes only part of
// the percent-encoding of a copy source ("%40" stays), where the service
// decodes it whole.
//
// An upload whose body ends short of its length is refused without
// touching the object, as the service refuses it.
//
// The store ends itself when its standard input closes (the test is gone),
// on SIGTERM, or after --lifetime seconds, whichever comes first.

const S3rver = require('s3rver');
const AWSAccount = require('s3rver/lib/models/account');
const objectController = require('s3rver/lib/controllers/object');

function parseArgs(argv) {
  const args = { bucket: [], endpoint: 'vela.test', lifetime: 120 };
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    const value = argv[i + 1];
    if (value === undefined) throw new Error('missing value for ' + argv[i]);
    if (name === 'bucket') args.bucket.push(value);
    else args[name.replace(/-([a-z])/g, (m, c) => c.toUpperCase())] = value;
  }
  for (const required of ['dir', 'keyId', 'secret']) {
    if (!args[required]) throw new Error('missing --' + required);
  }
  return args;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));

  // Only the test's own key pair signs; the store's built-in pair is revoked.
  AWSAccount.DUMMY_ACCOUNT.revokeAccessKey('S3RVER');
  AWSAccount.DUMMY_ACCOUNT.createKeyPair(args.keyId, args.secret);

  const server = new S3rver({
    address: '127.0.0.1',
    port: 0,
    silent: true,
    serviceEndpoint: args.endpoint,
    directory: args.dir,
    configureBuckets: args.bucket.map(name => ({ name })),
  });

  if (args.likeService === 'yes') {
    const escaped = args.endpoint.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const vhost = new RegExp('^[^.]+\\.s3\\.' + escaped + '$');
    // Runs before s3rver's own middleware, whose resource is the bucket
    // followed by the mount path.
    server.middleware.unshift((ctx, next) => {
      if (ctx.path === '/' && vhost.test(ctx.hostname)) ctx.mountPath = '/';
      return next();
    });
    // After the signature check (which reads the header as sent): the copy
    // reads it through decodeURI, which gives back whatever encodeURI made.
    const copy = objectController.putObjectCopy;
    objectController.putObjectCopy = ctx => {
      const source = ctx.headers['x-amz-copy-source'];
      ctx.headers['x-amz-copy-source'] = encodeURI(decodeURIComponent(source));
      return copy(ctx);
    };
  }

  // The service stores an object only once its whole body has arrived (an
  // upload cut short is refused as "IncompleteBody" and the object before
  // stays); s3rver writes the body straight into the object's file, so a
  // client that dies in the middle of an upload would leave a cut object.
  const put = objectController.putObject;
  objectController.putObject = async ctx => {
    const expected = Number(ctx.headers['content-length']);
    const chunks = [];
    let aborted = false;
    await new Promise(resolve => {
      ctx.req.on('aborted', () => {
        aborted = true;
        resolve();
      });
      ctx.req.on('data', chunk => chunks.push(chunk));
      ctx.req.on('end', resolve);
      ctx.req.on('close', resolve);
      ctx.req.on('error', () => {
        aborted = true;
        resolve();
      });
    });
    const body = Buffer.concat(chunks);
    if (aborted || (Number.isFinite(expected) && body.length !== expected)) {
      ctx.status = 400;
      ctx.body = '';
      return;
    }
    ctx.req = body;
    return put(ctx);
  };

  const stop = code => {
    server.close().catch(() => {}).finally(() => process.exit(code));
    setTimeout(() => process.exit(code), 2000).unref();
  };

  const address = await server.run();
  server.httpServer.prependListener('request', req => {
    process.stdout.write(
      'REQUEST ' + JSON.stringify({ method: req.method, url: req.url, headers: req.headers }) + '\n',
    );
  });

  process.stdin.on('end', () => stop(0));
  process.stdin.on('error', () => stop(0));
  process.stdin.resume();
  process.on('SIGTERM', () => stop(0));
  setTimeout(() => stop(3), Number(args.lifetime) * 1000).unref();

  process.stdout.write('LISTENING ' + address.port + '\n');
}

main().catch(err => {
  process.stderr.write(String(err && err.stack ? err.stack : err) + '\n');
  process.exit(2);
});
