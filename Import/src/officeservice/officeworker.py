# officeworker PROFILE [SOFFICE [TEMPLATE]]: one instance of the office
# service. It starts the office suite headless, with the user profile
# folder PROFILE, connects to it through its UNO bridge over a private pipe
# and serves the requests that arrive on standard input, one at a time,
# answering each on standard output (COfficeService.h gives the framing;
# the requests are listed below).
#
# TEMPLATE is the installation's profile to start from: a suite given a new
# empty profile makes it and starts again, about a sixth of its start. The
# first suite that ends itself with no template made leaves its profile as
# the template (documents are opened hidden, which keeps them out of the
# profile's recent files); one of another version of the suite is replaced.
#
# The suite runs in a session of its own. When the caller goes (standard
# input reaches its end, which a second thread watches while a request
# runs) this program ends the suite as the suite ends itself, through its
# desktop's terminate call, and kills its process group when that takes
# longer than END_SECONDS; it kills the group at once when the bridge to
# the suite breaks, and its caller kills it when a request overruns its
# time bound. So no suite process outlives the caller.
#
# A killed suite cannot remove its sockets (OSL_PIPE_* in the temporary
# folder, which the suite does not take from TMPDIR): their paths are
# written to the file "sockets" of the profile folder, and this program
# and its caller remove them after a kill. The suite's own temporary files
# go to the folder "tmp" of the profile folder, removed with it.
#
# Documents are opened hidden and read-only for reading, without lock
# files (which a killed suite would leave beside the user's files). A
# document to change is edited as a copy beside it (so that its relative
# links resolve as its own) and written to a file beside its target, which
# is renamed over the target: a failure leaves the target as it was. The
# last document read stays open for the next request on the same
# unchanged file.
#
# Requests (fields after the request's name; positions are 0-based):
#   version                              -> the suite's version
#   describe PATH                        -> slide count, then per slide its
#       width and height in points, text, notes, fonts and links
#   render-slide PATH POSITION PICTURE   -> the slide as PNG or JPEG (by
#       PICTURE's extension), 96 pixels per inch
#   render-page PATH PICTURE             -> a text document's first page as PNG
#   keep-slides PATH TARGET EXT POS...   -> TARGET with those slides only
#   new-presentation TARGET              -> a presentation without slides
#   add-picture-slide PATH PICTURE LINKED DOWN UP H V L R T B PERCENT
#   copy-slides SOURCE POSITION TARGET   -> POSITION -1: every slide
#   convert PATH TARGET EXT
# EXT names the written format by extension (.ppt, .pps, .pot, .pptx,
# .ppsx, .odp, .pdf), empty for TARGET's own, a binary presentation when
# that is none of them. Answers: "ok" and the values, "error" and a
# message, "broken" and a message when the bridge broke (the suite ended
# before or during the request; the worker then ends), and at the start "ready", the version and the suite's process
# group, or "missing" or "error" and a message.

import hashlib
import os
import queue
import shutil
import signal
import subprocess
import sys
import threading
import time

try:
    import uno
    import unohelper
    from com.sun.star.awt import Point, Size
    from com.sun.star.beans import PropertyValue
except ImportError:
    uno = None

STARTUP_SECONDS = 60
# How long the suite may take to end when asked to.
END_SECONDS = 3
# How often the bridge is tried while the suite starts.
BRIDGE_TRIES_SECONDS = 0.01
# The template's record of the suite's version it was made by.
TEMPLATE_VERSION = "velmora-suite-version"
NO_SLIDES_PROPERTY = "VelmoraNoSlides"
# The suites this worker started, ended or killed when it ends.
STARTED = []

# Export filters by target extension, for presentations and for text.
PRESENTATION_FILTERS = {
    ".ppt": "MS PowerPoint 97",
    ".pps": "MS PowerPoint 97 AutoPlay",
    ".pot": "MS PowerPoint 97 Vorlage",
    ".pptx": "Impress MS PowerPoint 2007 XML",
    ".ppsx": "Impress MS PowerPoint 2007 XML AutoPlay",
    ".odp": "impress8",
    ".pdf": "impress_pdf_Export",
}


class RequestError(Exception):
    pass


class MissingError(Exception):
    pass


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def props(**values):
    return tuple(prop(name, value) for name, value in values.items())


def url_of(path):
    return unohelper.systemPathToFileUrl(os.path.abspath(path))


def read_exactly(stream, count):
    data = b""
    while len(data) < count:
        chunk = stream.read(count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def read_message(stream):
    """A list of byte strings, or None at the end of the input."""
    line = stream.readline()
    if not line:
        return None
    fields = []
    for _ in range(int(line)):
        size = stream.readline()
        if not size:
            return None
        field = read_exactly(stream, int(size))
        if field is None:
            return None
        fields.append(field)
    return fields


def write_message(stream, fields):
    data = [b"%d\n" % len(fields)]
    for field in fields:
        raw = field if isinstance(field, bytes) else str(field).encode("utf-8", "surrogatepass")
        data.append(b"%d\n" % len(raw))
        data.append(raw)
    stream.write(b"".join(data))
    stream.flush()


def socket_folder():
    """Where the suite makes its sockets: /tmp, else /var/tmp."""
    return "/tmp" if os.access("/tmp", os.W_OK) else "/var/tmp"


def suite_sockets(profile, pipe):
    """The sockets a suite with this profile and bridge pipe makes: the
    bridge's and the one through which a second start would join it, named
    for the profile's URL (the hexadecimal digits of the MD5 of its UTF-16
    code units, each byte without leading zeros)."""
    digest = hashlib.md5(url_of(profile).encode("utf-16-le")).digest()
    prefix = os.path.join(socket_folder(), "OSL_PIPE_%d_" % os.getuid())
    return [prefix + pipe, prefix + "SingleOfficeIPC_" + "".join("%x" % byte for byte in digest)]


def remove_sockets(paths):
    for path in paths:
        try:
            os.remove(path)
        except OSError:
            pass


def copied_template(template, profile):
    """The profile's user folder copied from the template; False, with no
    user folder, when there is none or it cannot be copied."""
    user = os.path.join(profile, "user")
    if not template or not os.path.isfile(os.path.join(template, TEMPLATE_VERSION)):
        return False
    try:
        shutil.copytree(template, user, ignore=shutil.ignore_patterns(TEMPLATE_VERSION))
        return True
    except OSError:
        shutil.rmtree(user, ignore_errors=True)
        return False


def keep_as_template(profile, template, version):
    """The ended suite's user folder becomes the template, through a copy in
    the profile folder renamed into place: a reader sees a whole template
    or none, and of two workers the first to rename wins."""
    staging = os.path.join(profile, "template")
    try:
        shutil.copytree(os.path.join(profile, "user"), staging)
        with open(os.path.join(staging, TEMPLATE_VERSION), "w") as written:
            written.write(version)
        os.chmod(staging, 0o700)
        os.rename(staging, template)
    except OSError:
        shutil.rmtree(staging, ignore_errors=True)


def template_version(template):
    try:
        with open(os.path.join(template, TEMPLATE_VERSION)) as written:
            return written.read()
    except OSError:
        return None


class Office:
    def __init__(self, profile, program, template=None):
        if uno is None:
            raise MissingError("python3-uno is not installed")
        self.profile = profile
        self.template = template
        copied_template(template, profile)
        self.pipe = "velmora-office-%d-%d" % (os.getpid(), int(time.time() * 1000))
        self.sockets = suite_sockets(profile, self.pipe)
        with open(os.path.join(profile, "sockets"), "w") as listed:
            listed.write("".join(path + "\n" for path in self.sockets))
        temporary = os.path.join(profile, "tmp")
        os.makedirs(temporary, exist_ok=True)
        self.desktop = None
        self.process = subprocess.Popen(
            [program, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
             "--nofirststartwizard", "-env:UserInstallation=" + url_of(profile),
             "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
            env=dict(os.environ, SAL_ENABLE_FILE_LOCKING="0", TMPDIR=temporary)) \
            if shutil.which(program) else None
        if self.process is None:
            raise MissingError("the office suite (%s) is not installed" % program)
        STARTED.append(self)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + STARTUP_SECONDS
        while True:
            try:
                self.context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except Exception:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self.kill()
                    raise RequestError("the office suite did not start")
                time.sleep(BRIDGE_TRIES_SECONDS)
        self.manager = self.context.ServiceManager
        self.desktop = self.manager.createInstanceWithContext("com.sun.star.frame.Desktop", self.context)
        self.cached = None  # (key, document)
        self.work = os.path.join(profile, "work")
        os.makedirs(self.work, exist_ok=True)
        self.copies = 0

    def kill(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except OSError:
            pass
        self.process.wait()
        remove_sockets(self.sockets)

    def end(self):
        """Asks the suite to end, and kills what is left of it after
        END_SECONDS."""
        if self.desktop is not None:
            # The call may not return: the suite ends with its bridge.
            threading.Thread(target=self.terminate, daemon=True).start()
            try:
                self.process.wait(END_SECONDS)
                self.keep_profile()
            except subprocess.TimeoutExpired:
                pass
        self.kill()

    def keep_profile(self):
        """After the suite ended itself: its profile as the template when
        there is none of this suite's version."""
        # The version was read when the suite was ready; a suite that ended
        # before cannot tell it.
        version = getattr(self, "_version", None)
        if not self.template or version is None or template_version(self.template) == version:
            return
        shutil.rmtree(self.template, ignore_errors=True)
        keep_as_template(self.profile, self.template, version)

    def terminate(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass

    @property
    def suite_version(self):
        if not hasattr(self, "_version"):
            self._version = self.version()
        return self._version

    def version(self):
        provider = self.manager.createInstanceWithContext("com.sun.star.configuration.ConfigurationProvider",
                                                          self.context)
        access = provider.createInstanceWithArguments("com.sun.star.configuration.ConfigurationAccess",
                                                      (prop("nodepath", "/org.openoffice.Setup/Product"),))
        return access.getByName("ooSetupVersionAboutBox")

    # Documents

    def load(self, path, read_only=True, cached=True):
        if not os.path.isfile(path):
            raise RequestError("no such file: " + path)
        status = os.stat(path)
        key = (os.path.abspath(path), status.st_mtime_ns, status.st_size)
        if cached and read_only and self.cached and self.cached[0] == key:
            return self.cached[1]
        if cached:
            self.drop_cached()
        document = self.desktop.loadComponentFromURL(
            url_of(path), "_blank", 0, props(Hidden=True, ReadOnly=read_only, MacroExecutionMode=0,
                                             UpdateDocMode=0))
        if document is None:
            raise RequestError("the office suite cannot open " + path)
        if cached and read_only:
            self.cached = (key, document)
        return document

    def private_copy(self, path):
        """A copy of the file to edit, beside it so that its relative links
        resolve as the file's own do (in the worker's folder when that
        folder cannot be written)."""
        if not os.path.isfile(path):
            raise RequestError("no such file: " + path)
        self.copies += 1
        name = ".%s.%d-%d.editing%s" % (os.path.basename(path), os.getpid(), self.copies,
                                        os.path.splitext(path)[1].lower())
        for folder in (os.path.dirname(os.path.abspath(path)), self.work):
            copy = os.path.join(folder, name)
            try:
                shutil.copyfile(path, copy)
                return copy
            except OSError:
                continue
        raise RequestError("no room to edit a copy of " + path)

    def drop_cached(self):
        if self.cached:
            document = self.cached[1]
            self.cached = None
            close(document)

    def presentation(self, path, read_only=True, cached=True):
        document = self.load(path, read_only, cached)
        if not hasattr(document, "getDrawPages"):
            if not read_only or not cached:
                close(document)
            raise RequestError("not a presentation: " + path)
        return document

    def store(self, document, target, filters, extension=""):
        """Writes the document to `target` through a file beside it, in the
        format of `extension`, else of the target's, else a binary
        presentation."""
        extension = extension or os.path.splitext(target)[1].lower()
        if extension not in filters:
            extension = ".ppt"
        folder = os.path.dirname(os.path.abspath(target))
        partial = os.path.join(folder, ".%s.%d.partial" % (os.path.basename(target), os.getpid()))
        try:
            document.storeToURL(url_of(partial), props(FilterName=filters[extension], Overwrite=True))
            os.replace(partial, target)
        finally:
            if os.path.exists(partial):
                os.remove(partial)


def close(document):
    try:
        document.close(True)
    except Exception:
        try:
            document.dispose()
        except Exception:
            pass


def has_no_slides(document):
    try:
        return bool(document.getDocumentProperties().getUserDefinedProperties().getPropertyValue(NO_SLIDES_PROPERTY))
    except Exception:
        return False


def mark_no_slides(document, marked):
    container = document.getDocumentProperties().getUserDefinedProperties()
    present = container.getPropertySetInfo().hasPropertyByName(NO_SLIDES_PROPERTY)
    if marked and not present:
        container.addProperty(NO_SLIDES_PROPERTY, 0, True)
    elif not marked and present:
        container.removeProperty(NO_SLIDES_PROPERTY)


def slide_pages(document):
    pages = document.getDrawPages()
    if has_no_slides(document):
        return []
    return [pages.getByIndex(i) for i in range(pages.getCount())]


def page_at(document, index):
    pages = slide_pages(document)
    if index < 0 or index >= len(pages):
        raise RequestError("no slide %d" % (index + 1))
    return pages[index]


def shapes_of(container):
    for i in range(container.getCount()):
        shape = container.getByIndex(i)
        if shape.supportsService("com.sun.star.drawing.GroupShape"):
            yield from shapes_of(shape)
        else:
            yield shape


def texts_of(shape):
    """The text objects of a shape: itself, or a table's cells."""
    if shape.supportsService("com.sun.star.drawing.TableShape"):
        model = shape.Model
        for row in range(model.Rows.getCount()):
            for column in range(model.Columns.getCount()):
                yield model.getCellByPosition(column, row)
    elif hasattr(shape, "getText") and not shape.supportsService("com.sun.star.presentation.PageShape"):
        yield shape


def text_of(page):
    parts = []
    for shape in shapes_of(page):
        for text in texts_of(shape):
            string = text.getString()
            if string:
                parts.append(string.replace("\n", "\r"))
    return "\r".join(parts)


def fonts_of(page, found):
    for shape in shapes_of(page):
        for text in texts_of(shape):
            paragraphs = text.getText().createEnumeration()
            while paragraphs.hasMoreElements():
                portions = paragraphs.nextElement().createEnumeration()
                while portions.hasMoreElements():
                    portion = portions.nextElement()
                    if portion.getString().strip():
                        name = portion.CharFontName
                        if name and name not in found:
                            found.append(name)


def links_of(page, found):
    """The files of linked pictures and of media."""
    for shape in shapes_of(page):
        urls = []
        graphic = getattr(shape, "Graphic", None) if shape.supportsService(
            "com.sun.star.drawing.GraphicObjectShape") else None
        if graphic is not None and graphic.getPropertyValue("Linked"):
            urls.append(graphic.getPropertyValue("OriginURL"))
        if shape.supportsService("com.sun.star.drawing.MediaShape"):
            urls.append(shape.getPropertyValue("MediaURL"))
        for url in urls:
            if isinstance(url, str) and url.startswith("file:"):
                path = unohelper.fileUrlToSystemPath(url)
                if path not in found:
                    found.append(path)


def describe(office, path):
    """Slide count, then per slide: width and height in points, text,
    notes, font names and links (both CR-separated)."""
    document = office.presentation(path)
    pages = slide_pages(document)
    reply = [len(pages)]
    for page in pages:
        fonts, links = [], []
        fonts_of(page, fonts)
        links_of(page, links)
        reply += ["%.3f" % (page.Width * 72.0 / 2540.0), "%.3f" % (page.Height * 72.0 / 2540.0), text_of(page),
                  text_of(page.getNotesPage()), "\r".join(fonts), "\r".join(links)]
    return reply


def render_slide(office, path, index, target):
    document = office.presentation(path)
    page = page_at(document, int(index))
    export = office.manager.createInstanceWithContext("com.sun.star.drawing.GraphicExportFilter", office.context)
    export.setSourceDocument(page)
    media = "image/png" if target.lower().endswith(".png") else "image/jpeg"
    export.filter(props(URL=url_of(target), MediaType=media))
    if not os.path.isfile(target):
        raise RequestError("no picture written for slide %d" % (int(index) + 1))
    return []


def render_page(office, path, target):
    """The first page of a text document as a PNG picture."""
    document = office.load(path)
    if not hasattr(document, "getText"):
        raise RequestError("not a text document: " + path)
    # The lightest compression: the caller decodes the picture at once, and
    # the default level took a quarter of the call for a few percent fewer
    # bytes. Opaque: the page drawn on white gives the same colours as the
    # translucent picture laid on white, in a sixth less of the suite's
    # time and three bytes a pixel for the caller to decode instead of
    # four. The FilterData sequence goes through uno.invoke, which keeps
    # its declared type.
    options = uno.Any("[]com.sun.star.beans.PropertyValue", props(Compression=1, Translucent=False))
    uno.invoke(document, "storeToURL", (url_of(target), props(FilterName="writer_png_Export", Overwrite=True,
                                                              FilterData=options)))
    if not os.path.isfile(target):
        raise RequestError("no picture written for " + path)
    return []


def edited(office, path, target, change, extension=""):
    """Opens `path` for editing, applies `change`, writes `target`."""
    office.drop_cached()
    # The suite edits a copy of its own: a lock file that another program
    # left beside the file does not stand in its way.
    copy = office.private_copy(path)
    try:
        document = office.presentation(copy, read_only=False, cached=False)
        try:
            change(document)
            office.store(document, target, PRESENTATION_FILTERS, extension)
        finally:
            close(document)
    finally:
        os.remove(copy)
    return []


def keep_slides(office, path, target, extension, kept):
    """Writes `target` with only the slides whose 0-based indexes are listed."""
    wanted = set(int(index) for index in kept)

    def change(document):
        pages = document.getDrawPages()
        count = len(slide_pages(document))
        if any(index < 0 or index >= count for index in wanted):
            raise RequestError("no such slide in " + path)
        if not wanted:
            clear_slides(document)
            return
        for index in reversed(range(count)):
            if index not in wanted:
                pages.remove(pages.getByIndex(index))

    return edited(office, path, target, change, extension)


def clear_slides(document):
    """Leaves one empty page, marked as no slide: the suite keeps one."""
    pages = document.getDrawPages()
    while pages.getCount() > 1:
        pages.remove(pages.getByIndex(pages.getCount() - 1))
    page = pages.getByIndex(0)
    while page.getCount():
        page.remove(page.getByIndex(0))
    mark_no_slides(document, True)


def new_page(document):
    """A new last page: the marked empty page when there is no slide."""
    pages = document.getDrawPages()
    if has_no_slides(document):
        mark_no_slides(document, False)
        return pages.getByIndex(0)
    return pages.insertNewByIndex(pages.getCount())


def new_presentation(office, target):
    office.drop_cached()
    document = office.desktop.loadComponentFromURL("private:factory/simpress", "_blank", 0, props(Hidden=True))
    try:
        clear_slides(document)
        office.store(document, target, PRESENTATION_FILTERS)
    finally:
        close(document)
    return []


def add_picture_slide(office, path, picture, linked, scale_down, scale_up, horizontal, vertical, left, right, top,
                      bottom, percent):
    """Appends a slide showing the picture inside the margins (inches, or
    percent of the slide), scaled to fit as the flags allow and placed by
    the codes: 0 left or top, 1 centred, 2 right or bottom."""
    if not os.path.isfile(picture):
        raise RequestError("no such picture: " + picture)

    def change(document):
        provider = office.manager.createInstanceWithContext("com.sun.star.graphic.GraphicProvider", office.context)
        graphic = provider.queryGraphic(props(URL=url_of(picture), LoadAsLink=linked == "1"))
        if graphic is None:
            raise RequestError("the office suite cannot read the picture " + picture)
        page = new_page(document)
        width, height = page.Width, page.Height
        margins = [float(value) for value in (left, right, top, bottom)]
        if percent == "1":
            box = [margins[0] * width / 100, margins[1] * width / 100, margins[2] * height / 100,
                   margins[3] * height / 100]
        else:
            box = [margin * 2540 for margin in margins]
        room_width = max(1.0, width - box[0] - box[1])
        room_height = max(1.0, height - box[2] - box[3])
        natural = graphic.getPropertyValue("Size100thMM")
        picture_width = natural.Width or graphic.getPropertyValue("SizePixel").Width * 2540 / 96
        picture_height = natural.Height or graphic.getPropertyValue("SizePixel").Height * 2540 / 96
        scale = min(room_width / picture_width, room_height / picture_height)
        if (scale < 1 and scale_down == "1") or (scale > 1 and scale_up == "1"):
            picture_width, picture_height = picture_width * scale, picture_height * scale
        x = box[0] + (room_width - picture_width) * {"0": 0, "2": 1}.get(horizontal, 0.5)
        y = box[2] + (room_height - picture_height) * {"0": 0, "2": 1}.get(vertical, 0.5)
        shape = document.createInstance("com.sun.star.drawing.GraphicObjectShape")
        page.add(shape)
        shape.Graphic = graphic
        shape.Size = Size(int(picture_width), int(picture_height))
        shape.Position = Point(int(x), int(y))

    return edited(office, path, path, change)


def notes_placeholder(page):
    """The notes placeholder of a slide's notes page, or None."""
    notes = page.getNotesPage()
    for index in range(notes.getCount()):
        shape = notes.getByIndex(index)
        if shape.ShapeType == "com.sun.star.presentation.NotesShape":
            return shape
    return None


def copy_slides(office, source, position, target):
    """Appends the slide at the 0-based position of `source` (-1: every
    slide) to `target`: a new page in the target's design (the source's
    master is not carried over) with the source slide's shapes, copied
    through the suite's own copy and paste, which keeps their places,
    formatting and pictures, and the slide's notes."""
    if os.path.abspath(source) == os.path.abspath(target):
        raise RequestError("the source and the target are the same file")
    position = int(position)
    dispatcher = office.manager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", office.context)

    def change(into):
        document = office.presentation(source, read_only=True, cached=False)
        try:
            copy_pages(document, into)
        finally:
            close(document)

    def copy_pages(document, into):
        pages = slide_pages(document)
        for page in pages if position == -1 else [page_at(document, position)]:
            added = new_page(into)
            copy_notes(page, added)
            if not page.getCount():
                continue
            shapes = office.manager.createInstanceWithContext("com.sun.star.drawing.ShapeCollection", office.context)
            for index in range(page.getCount()):
                shapes.add(page.getByIndex(index))
            controller = document.getCurrentController()
            controller.setCurrentPage(page)
            if not controller.select(shapes):
                raise RequestError("the suite cannot select the shapes of a slide of " + source)
            dispatcher.executeDispatch(controller.getFrame(), ".uno:Copy", "", 0, ())
            target_controller = into.getCurrentController()
            target_controller.setCurrentPage(added)
            dispatcher.executeDispatch(target_controller.getFrame(), ".uno:Paste", "", 0, ())
            if added.getCount() < page.getCount():
                raise RequestError("the suite did not copy every shape of a slide of " + source)

    return edited(office, target, target, change)


def copy_notes(page, added):
    text, placeholder = text_of(page.getNotesPage()), notes_placeholder(added)
    if text and placeholder is not None:
        placeholder.setString(text.replace("\r", "\n"))


def convert(office, path, target, extension):
    office.drop_cached()
    document = office.presentation(path, read_only=True, cached=False)
    try:
        office.store(document, target, PRESENTATION_FILTERS, extension)
    finally:
        close(document)
    return []


def version(office):
    return [office.version()]


REQUESTS = {
    b"version": (version, 0),
    b"describe": (describe, 1),
    b"render-slide": (render_slide, 3),
    b"render-page": (render_page, 2),
    b"keep-slides": (keep_slides, None),
    b"new-presentation": (new_presentation, 1),
    b"add-picture-slide": (add_picture_slide, 12),
    b"copy-slides": (copy_slides, 3),
    b"convert": (convert, 3),
}


def serve(office, fields):
    if not fields or fields[0] not in REQUESTS:
        raise RequestError("unknown request")
    handler, count = REQUESTS[fields[0]]
    arguments = [field.decode("utf-8", "surrogateescape") for field in fields[1:]]
    if count is not None and len(arguments) != count:
        raise RequestError("wrong number of arguments")
    if fields[0] == b"keep-slides":
        if len(arguments) < 3:
            raise RequestError("wrong number of arguments")
        return handler(office, arguments[0], arguments[1], arguments[2], arguments[3:])
    return handler(office, *arguments)


def bridge_broken(error):
    name = type(error).__name__
    return name == "DisposedException" or (name == "RuntimeException" and "bridge" in str(error).lower())


def main():
    if len(sys.argv) not in (2, 3, 4):
        sys.stderr.write("usage: officeworker PROFILE [SOFFICE [TEMPLATE]]\n")
        return 2
    requests = queue.Queue()

    def listen():
        while True:
            message = read_message(sys.stdin.buffer)
            if message is None:
                for started in STARTED:
                    started.end()
                os._exit(0)
            requests.put(message)

    threading.Thread(target=listen, daemon=True).start()
    out = sys.stdout.buffer
    office = None
    try:
        office = Office(sys.argv[1], sys.argv[2] if len(sys.argv) >= 3 else "soffice",
                        sys.argv[3] if len(sys.argv) == 4 else None)
        write_message(out, ["ready", office.suite_version, office.process.pid])
    except Exception as error:
        for started in STARTED:
            started.kill()
        write_message(out, ["missing" if isinstance(error, MissingError) else "error", str(error)])
        return 1
    while True:
        fields = requests.get()
        try:
            write_message(out, ["ok"] + serve(office, fields))
        except Exception as error:
            broken = office.process.poll() is not None or bridge_broken(error)
            text = getattr(error, "Message", "") or str(error) or type(error).__name__
            if broken:
                text = "the office suite ended during the call (%s)" % text
            write_message(out, ["broken" if broken else "error", text])
            if broken:
                office.kill()
                return 1


if __name__ == "__main__":
    sys.exit(main())
