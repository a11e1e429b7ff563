"""Reference signatures from botocore's query-string signer (HmacV1QueryAuth).

argv[1]: JSON {"keyId", "secret", "cases": [{"method", "bucket", "key" (may
be absent), "expires", "headers": {name: value}}]}. Prints a JSON list with,
per case, the string to sign, the signature and the encoded object path.

The object path is encoded here, independently of the client under test:
RFC 3986 percent-encoding of the UTF-8 key, keeping unreserved characters
and "/". The signed resource is the bucket and that path, as the store
expects for virtual-host requests.
"""
import json
import sys
from urllib.parse import quote, urlsplit

from botocore.auth import HmacV1QueryAuth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials


class FixedExpiry(HmacV1QueryAuth):
    def __init__(self, credentials, expires_at):
        super().__init__(credentials)
        self._expires_at = expires_at

    def _get_date(self):
        return str(self._expires_at)


def main():
    request_set = json.loads(sys.argv[1])
    credentials = Credentials(request_set["keyId"], request_set["secret"])
    out = []
    for case in request_set["cases"]:
        path = "/" + quote(case.get("key", "").encode("utf-8"), safe="/-_.~")
        request = AWSRequest(method=case["method"],
                             url="https://%s.s3.amazonaws.com%s" % (case["bucket"], path),
                             headers=case.get("headers", {}))
        request.auth_path = "/" + case["bucket"] + path
        signer = FixedExpiry(credentials, case["expires"])
        string_to_sign = signer.canonical_string(case["method"], urlsplit(request.url), request.headers,
                                                 auth_path=request.auth_path)
        signature = signer.sign_string(string_to_sign)
        signer.add_auth(request)
        out.append({"stringToSign": string_to_sign, "signature": signature, "path": path,
                    "url": request.url})
    print(json.dumps(out))


if __name__ == "__main__":
    main()
