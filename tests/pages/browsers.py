"""The browsers the page checks open: headless Chromium through its driver, and WebKit (Safari's
engine), Debian's MiniBrowser driven by WebKitWebDriver in a real window (under Xvfb where there
is no display, own_display.py), each with a viewport of the size asked for.

  start(width, height, profile, webkit, scripts=True)   a driver, its viewport width x height
  resize(driver, width, height, webkit)                  the viewport made width x height
  missing(webkit)                                        why that browser cannot run, or None
  chosen(arguments, skip)                                a check's --webkit taken off its
                                                         arguments: (webkit, the rest), the
                                                         check skipped where it cannot run
"""

import inspect
import os
import pathlib
import shutil
import signal

import own_display

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    webdriver = None

BROWSER = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")
WEBKIT_BROWSER = next(iter(sorted(pathlib.Path("/usr/lib").glob("*/webkit2gtk-4.*/MiniBrowser"))),
                      None)
WEBKIT_DRIVER = shutil.which("WebKitWebDriver")
BROWSER_START_LIMIT = 120  # seconds; a loaded two-core machine starts it in a few

# Errors that reach the window but not the console's log (a ResizeObserver loop), kept where a
# check can read them: Chromium runs this before the page's own script.
ERRORS_SEEN = """window.addEventListener('error', (event) => {
  (window.errorsSeen = window.errorsSeen || []).push(event.message);
});"""


def missing(webkit):
    """Why the browser cannot be opened here (for a check's SKIPPED), or None; for WebKit
    without a display, starts one."""
    if webdriver is None:
        return "python3-selenium is not installed (Debian: apt-get install python3-selenium)"
    if not webkit:
        if not BROWSER or not DRIVER:
            return ("chromium and chromium-driver are not installed (Debian: apt-get install "
                    "chromium chromium-driver)")
        return None
    if not WEBKIT_BROWSER or not WEBKIT_DRIVER:
        return ("WebKit's MiniBrowser and WebKitWebDriver are not installed (Debian: apt-get "
                "install webkit2gtk-driver)")
    if not os.environ.get("DISPLAY"):
        if not shutil.which("Xvfb"):
            return ("there is no display for WebKit's window, and no Xvfb to make one (Debian: "
                    "apt-get install xvfb)")
        own_display.start()
    return None


def chosen(arguments, skip):
    webkit = arguments[:1] == ["--webkit"]
    why = missing(webkit)
    if why:
        skip(why)
    return webkit, arguments[1:] if webkit else arguments


def start(width, height, profile, webkit, scripts=True):
    if webkit:
        options = webdriver.WebKitGTKOptions()
        options.binary_location = str(WEBKIT_BROWSER)
        options.add_argument("--automation")
        # Selenium 4.8 (Debian 12) takes the driver's path itself; later ones only a Service.
        # WebKitWebDriver waits without end for a browser that cannot open its window, so the
        # start has a limit of its own.
        def out_of_time(*_):
            raise SystemExit(f"WebKit's MiniBrowser did not start within {BROWSER_START_LIMIT} s "
                             f"(display {os.environ.get('DISPLAY')!r})")

        signal.signal(signal.SIGALRM, out_of_time)
        signal.alarm(BROWSER_START_LIMIT)
        try:
            if "service" in inspect.signature(webdriver.WebKitGTK.__init__).parameters:
                from selenium.webdriver.webkitgtk.service import Service as WebKitService
                driver = webdriver.WebKitGTK(service=WebKitService(executable_path=WEBKIT_DRIVER),
                                             options=options)
            else:
                driver = webdriver.WebKitGTK(executable_path=WEBKIT_DRIVER, options=options)
        finally:
            signal.alarm(0)
        resize(driver, width, height, webkit)
        return driver
    options = webdriver.ChromeOptions()
    options.binary_location = BROWSER
    for flag in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-quic", f"--user-data-dir={profile}",
                 f"--window-size={width},{height}"):
        options.add_argument(flag)
    # Chromium's sandbox does not start as root (a CI container); users run it with one.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    # A window is never narrower than the browser allows (500 px): a phone's width is emulated.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1,
                            "mobile": width < 600})
    if not scripts:
        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    else:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": ERRORS_SEEN})
    return driver


def resize(driver, width, height, webkit):
    """The page's viewport made width x height: in Chromium emulated (a phone's as a phone's); in
    WebKit the window itself, less its toolbar."""
    if not webkit:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1,
                                "mobile": width < 600})
        return
    driver.set_window_size(width, height)
    inner = driver.execute_script("return [innerWidth, innerHeight]")
    driver.set_window_size(2 * width - inner[0], 2 * height - inner[1])
