"""A page changed to plant a fault, allowed by its own Content-Security-Policy again: the
policy names the inline script and style by their hashes, so a changed script or style would
be refused by the browser, and the check would see that instead of the fault."""

import base64
import hashlib
import re


def rehash(text):
    def digest(body):
        return base64.b64encode(hashlib.sha256(body.encode("utf-8")).digest()).decode("ascii")

    script = re.findall(r"<script>(.*?)</script>", text, re.S)
    style = re.findall(r"<style>(.*?)</style>", text, re.S)
    if script:
        text = re.sub(r"script-src 'sha256-[^']*'", f"script-src 'sha256-{digest(script[-1])}'",
                      text, count=1)
    if style:
        text = re.sub(r"style-src 'sha256-[^']*'", f"style-src 'sha256-{digest(style[0])}'",
                      text, count=1)
    return text
