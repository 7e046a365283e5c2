#!/usr/bin/env python3
"""Drives the web page of a served catalog in headless Chromium, as a user
would: logs in, searches, sees the thumbnails of the records found, opens
a record and reads a field, browses a category, downloads an asset and
compares its bytes, logs out and is refused afterwards.

    web_page_check.py <base URL> <user> <catalog> <words> <expected count>
        <record name> <field> <field value> <category> <category count>
        <asset file> <screenshot.png> <download folder>

The password comes from the environment variable VELMORA_PASSWORD. Prints
one line per step ("ok <step>") and exits 0 when every step held; exits 3,
saying why, when Chromium, its driver or Selenium cannot start here (the
test then skips); any other status is a failure, whose step is named.
"""

import os
import shutil
import sys
import time


def skip(why):
    print("cannot start: " + why)
    sys.exit(3)


try:
    from selenium import webdriver
    from selenium.common.exceptions import TimeoutException, WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions as shown
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError as error:
    skip("Selenium is not installed (%s)" % error)

WAIT = 30


def browser(downloads):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver = shutil.which("chromedriver")
    if not chromium or not driver:
        skip("no chromium and chromedriver on PATH")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1280,900", "--ignore-certificate-errors"):
        options.add_argument(flag)
    # Chromium refuses to run as root without; users never run it so.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
    })
    try:
        return webdriver.Chrome(service=Service(driver), options=options)
    except WebDriverException as error:
        skip("Chromium does not start (%s)" % str(error).splitlines()[0])


def main(argv):
    if len(argv) != 14:
        print(__doc__)
        return 2
    (base, user, catalog, words, count, record_name, field, value, category, category_count,
     asset_file, screenshot, downloads) = argv[1:]
    password = os.environ.get("VELMORA_PASSWORD", "")
    os.makedirs(downloads, exist_ok=True)
    page = browser(downloads)
    wait = WebDriverWait(page, WAIT)
    step = "open the page"
    try:
        page.get(base + "/")
        wait.until(shown.visibility_of_element_located((By.ID, "login-form")))
        print("ok " + step)

        step = "log in"
        page.find_element(By.ID, "user").send_keys(user)
        page.find_element(By.ID, "password").send_keys(password)
        page.find_element(By.ID, "login-button").click()
        wait.until(shown.visibility_of_element_located((By.ID, "app")))
        wait.until(lambda p: p.find_element(By.ID, "catalog").get_attribute("value") == catalog)
        print("ok " + step)

        step = "search"
        box = page.find_element(By.ID, "search")
        box.send_keys(words)
        page.find_element(By.ID, "search-button").click()
        wait.until(lambda p: p.find_element(By.ID, "total").text == count + " records")
        print("ok " + step)

        step = "see the thumbnails as images"
        images = page.find_elements(By.CSS_SELECTOR, "#results img.thumb")
        if len(images) != int(count):
            raise AssertionError("%d thumbnails for %s records" % (len(images), count))
        wait.until(lambda p: all(p.execute_script(
            "return arguments[0].complete && arguments[0].naturalWidth > 0", image) for image in images))
        print("ok " + step)
        page.save_screenshot(screenshot)

        step = "open a record and read its field"
        cards = page.find_elements(By.CSS_SELECTOR, "#results .card")
        chosen = [c for c in cards if c.find_element(By.CLASS_NAME, "name").text == record_name]
        if not chosen:
            raise AssertionError("no record named %s in the grid" % record_name)
        chosen[0].click()
        wait.until(shown.visibility_of_element_located((By.ID, "record")))
        rows = page.find_elements(By.CSS_SELECTOR, "#record-fields tr")
        read = {r.find_element(By.TAG_NAME, "th").text: r.find_element(By.TAG_NAME, "td").text for r in rows}
        if read.get(field) != value:
            raise AssertionError("%s reads %r" % (field, read.get(field)))
        print("ok " + step)

        step = "download the asset and compare its bytes"
        link = page.find_element(By.ID, "download")
        name = os.path.basename(asset_file)
        target = os.path.join(downloads, name)
        link.click()
        deadline = time.time() + WAIT
        while not (os.path.exists(target) and not os.path.exists(target + ".crdownload")):
            if time.time() > deadline:
                raise AssertionError("no download of %s in %s" % (name, os.listdir(downloads)))
            time.sleep(0.1)
        with open(target, "rb") as got, open(asset_file, "rb") as own:
            if got.read() != own.read():
                raise AssertionError("the downloaded bytes differ from the asset's")
        print("ok " + step)

        step = "browse a category"
        page.find_element(By.ID, "close-record").click()
        # "A>B": the category B below A, whose level is opened first.
        path = category.split(">")
        for index, part in enumerate(path):
            wait.until(lambda p: [b for b in p.find_elements(By.CSS_SELECTOR, "#category-tree button.category")
                                  if b.text == part])
            named = [b for b in page.find_elements(By.CSS_SELECTOR, "#category-tree button.category")
                     if b.text == part][0]
            if index + 1 < len(path):
                named.find_element(By.XPATH, "preceding-sibling::button[@class='toggle']").click()
            else:
                named.click()
        wait.until(lambda p: p.find_element(By.ID, "total").text ==
                   (category_count + (" record" if category_count == "1" else " records")))
        print("ok " + step)

        step = "log out, and be refused afterwards"
        cookies = {c["name"]: c["value"] for c in page.get_cookies()}
        page.find_element(By.ID, "logout").click()
        wait.until(shown.visibility_of_element_located((By.ID, "login-form")))
        refused = page.execute_async_script(
            "const done = arguments[0];"
            "fetch('/api/v1/catalogs', {credentials: 'same-origin'}).then(r => done(r.status), () => done(0));")
        if refused != 401:
            raise AssertionError("the API answered %s after the logout" % refused)
        print("ok " + step)
        return 0
    except (AssertionError, TimeoutException) as error:
        print("failed: %s: %s" % (step, error or "timed out"))
        try:
            print("status: " + page.find_element(By.ID, "status").text)
        except WebDriverException:
            pass
        return 1
    finally:
        page.quit()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
