// The web page of a served catalog: it logs in, lists the catalogs, searches
// one (plain words, or the query language), shows the records found as a
// grid of thumbnails, a record with its fields and a larger preview, the
// category tree to browse by, and downloads assets. Everything it asks goes
// to the JSON API of its own server (/api/v1); the session lives in a cookie
// that scripts cannot read, and every change carries the session's CSRF
// token, which the page keeps in memory only.
"use strict";

(() => {
  const pageSize = 48;
  const api = "/api/v1";
  const state = { csrf: "", catalog: "", search: null, offset: 0, total: 0, chosenCategory: null };

  const $ = (id) => document.getElementById(id);

  // A call of the API: its JSON answer, or an Error with the server's text.
  async function call(method, path, body) {
    const headers = {};
    if (body !== undefined) headers["Content-Type"] = "application/json";
    if (method !== "GET" && state.csrf) headers["X-CSRF-Token"] = state.csrf;
    const response = await fetch(api + path, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      credentials: "same-origin",
    });
    const answer = await response.json().catch(() => ({}));
    if (!response.ok) {
      const error = new Error(answer.error ? answer.error.text : response.statusText);
      error.status = response.status;
      throw error;
    }
    return answer;
  }

  const catalogPath = () => "/catalogs/" + encodeURIComponent(state.catalog);
  const recordPath = (id) => catalogPath() + "/records/" + id;

  function say(text) {
    $("status").textContent = text;
  }

  function sizeText(bytes) {
    if (typeof bytes !== "number") return "";
    if (bytes < 1024) return bytes + " bytes";
    if (bytes < 1024 * 1024) return (bytes / 1024).toFixed(1) + " KB";
    return (bytes / (1024 * 1024)).toFixed(1) + " MB";
  }

  // A category's name as a user reads it: the special ones without "$".
  const categoryName = (name) => name.replace(/^\$/, "");

  function showLogin(message) {
    state.csrf = "";
    $("app").hidden = true;
    $("who").hidden = true;
    $("login-form").hidden = false;
    $("login-error").textContent = message || "";
    $("user").focus();
  }

  async function showApp(session) {
    state.csrf = session.csrfToken;
    $("user-name").textContent = session.user;
    $("login-form").hidden = true;
    $("who").hidden = false;
    $("app").hidden = false;
    const { catalogs } = await call("GET", "/catalogs");
    const select = $("catalog");
    select.replaceChildren();
    for (const catalog of catalogs) {
      const option = document.createElement("option");
      option.value = option.textContent = catalog.name;
      select.append(option);
    }
    if (catalogs.length) await chooseCatalog(catalogs[0].name);
    else say("No catalog is served to you.");
  }

  async function chooseCatalog(name) {
    state.catalog = name;
    $("catalog").value = name;
    closeRecord();
    await loadCategories(null, $("category-tree"));
    await search({ all: true });
  }

  // ---- Searching and the grid

  function searchParameters() {
    const s = state.search;
    if (s.words) return "words=" + encodeURIComponent(s.words);
    if (s.q) return "q=" + encodeURIComponent(s.q);
    if (s.category !== undefined) return "category=" + s.category;
    return "";
  }

  async function search(what, offset = 0) {
    state.search = what;
    state.offset = offset;
    say("Searching…");
    try {
      const page = await call(
        "GET",
        catalogPath() + "/records?" + searchParameters() + "&offset=" + offset + "&limit=" + pageSize +
          "&fields=" + encodeURIComponent("Asset name,File format,Asset data size"));
      state.total = page.total;
      showPage(page);
      say("");
    } catch (error) {
      if (error.status === 401) return showLogin("Your session has ended; log in again.");
      $("results").replaceChildren();
      $("total").textContent = "";
      say(error.message);
    }
  }

  function card(record) {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.className = "card";
    button.dataset.id = record.id;
    const fields = record.fields;
    const name = fields["Asset name"] || "#" + record.id;
    const image = document.createElement("img");
    image.className = "thumb";
    image.alt = name;
    image.loading = "lazy";
    image.src = api + recordPath(record.id) + "/thumbnail";
    const label = (className, text) => {
      const span = document.createElement("span");
      span.className = className;
      span.textContent = text;
      return span;
    };
    button.append(image, label("name", name), label("format", fields["File format"] || ""),
                  label("size", sizeText(fields["Asset data size"])));
    button.addEventListener("click", () => openRecord(record.id));
    item.append(button);
    return item;
  }

  function showPage(page) {
    $("results").replaceChildren(...page.records.map(card));
    const last = Math.min(page.offset + page.records.length, page.total);
    $("total").textContent = page.total === 1 ? "1 record" : page.total + " records";
    $("page").textContent = page.total ? page.offset + 1 + "–" + last : "";
    $("prev").disabled = page.offset === 0;
    $("next").disabled = page.offset + pageSize >= page.total;
  }

  // ---- One record

  function closeRecord() {
    $("record").hidden = true;
    $("panes").classList.remove("with-record");
  }

  async function openRecord(id) {
    try {
      const record = await call("GET", recordPath(id));
      const fields = record.fields;
      $("record-name").textContent = fields["Asset name"] || fields["Record name"] || "#" + id;
      const rows = Object.keys(fields)
        .filter((name) => fields[name] !== null && fields[name] !== "")
        .map((name) => {
          const row = document.createElement("tr");
          const head = document.createElement("th");
          const value = document.createElement("td");
          head.textContent = name;
          value.textContent = Array.isArray(fields[name]) ? fields[name].join(", ") : String(fields[name]);
          row.append(head, value);
          return row;
        });
      $("record-fields").replaceChildren(...rows);
      const preview = $("preview");
      preview.alt = $("record-name").textContent;
      // The asset's preview where the user may read the asset, else the
      // stored thumbnail.
      preview.onerror = () => {
        preview.onerror = null;
        preview.src = api + recordPath(id) + "/thumbnail";
      };
      preview.src = api + recordPath(id) + (record.mayReadAsset ? "/preview?size=800" : "/thumbnail");
      const download = $("download");
      download.hidden = !record.mayReadAsset;
      download.href = api + recordPath(id) + "/asset";
      $("record").hidden = false;
      $("panes").classList.add("with-record");
      $("close-record").focus();
    } catch (error) {
      say(error.message);
    }
  }

  // ---- The category tree, read one level at a time

  async function loadCategories(parent, list) {
    const path = catalogPath() + "/categories" + (parent === null ? "" : "?parent=" + parent);
    try {
      const { categories } = await call("GET", path);
      list.replaceChildren(...categories.map(categoryItem));
    } catch (error) {
      say(error.message);
    }
  }

  function categoryItem(category) {
    const item = document.createElement("li");
    const row = document.createElement("div");
    const button = document.createElement("button");
    button.type = "button";
    button.className = "category";
    button.dataset.id = category.id;
    button.textContent = categoryName(category.name);
    button.addEventListener("click", () => {
      document.querySelectorAll(".tree button.chosen").forEach((other) => other.classList.remove("chosen"));
      button.classList.add("chosen");
      search({ category: category.id });
    });
    if (category.hasChildren) {
      const toggle = document.createElement("button");
      toggle.type = "button";
      toggle.className = "toggle";
      toggle.textContent = "+";
      toggle.setAttribute("aria-expanded", "false");
      toggle.setAttribute("aria-label", "Show the categories in " + button.textContent);
      const children = document.createElement("ul");
      children.hidden = true;
      toggle.addEventListener("click", async () => {
        const opening = children.hidden;
        if (opening && !children.childElementCount) await loadCategories(category.id, children);
        children.hidden = !opening;
        toggle.textContent = opening ? "−" : "+";
        toggle.setAttribute("aria-expanded", String(opening));
      });
      row.append(toggle);
      item.append(row, children);
    } else {
      item.append(row);
    }
    row.append(button);
    return item;
  }

  // ---- Wiring

  $("login-form").addEventListener("submit", async (event) => {
    event.preventDefault();
    $("login-button").disabled = true;
    try {
      const session = await call("POST", "/login", { user: $("user").value, password: $("password").value });
      $("password").value = "";
      await showApp(session);
    } catch (error) {
      showLogin(error.message);
    } finally {
      $("login-button").disabled = false;
    }
  });

  $("logout").addEventListener("click", async () => {
    try {
      await call("POST", "/logout");
    } catch (error) {
      // Ended already: the login form is the answer either way.
    }
    showLogin("You have logged out.");
  });

  $("search-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const text = $("search").value.trim();
    document.querySelectorAll(".tree button.chosen").forEach((other) => other.classList.remove("chosen"));
    if (!text) search({ all: true });
    else search($("advanced").checked ? { q: text } : { words: text });
  });

  $("catalog").addEventListener("change", (event) => chooseCatalog(event.target.value));
  $("prev").addEventListener("click", () => search(state.search, Math.max(0, state.offset - pageSize)));
  $("next").addEventListener("click", () => search(state.search, state.offset + pageSize));
  $("close-record").addEventListener("click", closeRecord);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && !$("record").hidden) closeRecord();
  });

  // A session of this browser that is still open goes on.
  call("GET", "/session").then(showApp, () => showLogin(""));
})();
