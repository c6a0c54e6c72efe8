// Tab panes of the web administration.
//
// A pane is a <div class="tab-pane">; each page inside it is a <div class="tab-page"> whose first
// heading of class "tab" becomes its tab. new WebFXTabPane(element) makes a pane, addTabPage(page)
// adds a page to it, setupAllTabs() makes every pane and page of the document that is not set up
// yet. Clicking a tab shows its page and hides the others of that pane.

function WebFXTabPane(element) {
  this.element = element;
  this.element.tabPane = this;
  this.pages = [];
  this.selectedIndex = 0;
  this.tabRow = document.createElement("div");
  this.tabRow.className = "tab-row";
  element.insertBefore(this.tabRow, element.firstChild);
}

WebFXTabPane.prototype.addTabPage = function (element) {
  if (element.tabPage) return element.tabPage;
  var page = new WebFXTabPage(element, this, this.pages.length);
  this.pages.push(page);
  if (page.index === this.selectedIndex) {
    page.show();
  } else {
    page.hide();
  }
  return page;
};

WebFXTabPane.prototype.setSelectedIndex = function (index) {
  this.selectedIndex = index;
  for (var i = 0; i < this.pages.length; i++) {
    if (i === index) {
      this.pages[i].show();
    } else {
      this.pages[i].hide();
    }
  }
};

function WebFXTabPage(element, pane, index) {
  this.element = element;
  this.element.tabPage = this;
  this.index = index;
  this.tab = document.createElement("h2");
  this.tab.className = "tab";
  var heading = null;
  for (var child = element.firstChild; child; child = child.nextSibling) {
    if (child.nodeType === 1 && /(^|\s)tab(\s|$)/.test(child.className)) {
      heading = child;
      break;
    }
  }
  if (heading) {
    while (heading.firstChild) this.tab.appendChild(heading.firstChild);
    element.removeChild(heading);
  }
  pane.tabRow.appendChild(this.tab);
  this.tab.onclick = function () {
    pane.setSelectedIndex(index);
    return false;
  };
}

WebFXTabPage.prototype.show = function () {
  this.element.style.display = "block";
  this.tab.className = "tab selected";
};

WebFXTabPage.prototype.hide = function () {
  this.element.style.display = "none";
  this.tab.className = "tab";
};

function setupAllTabs() {
  var divs = document.getElementsByTagName("div");
  for (var i = 0; i < divs.length; i++) {
    var div = divs[i];
    if (/(^|\s)tab-pane(\s|$)/.test(div.className) && !div.tabPane) new WebFXTabPane(div);
  }
  for (var j = 0; j < divs.length; j++) {
    var page = divs[j];
    if (!/(^|\s)tab-page(\s|$)/.test(page.className) || page.tabPage) continue;
    var parent = page.parentNode;
    if (parent && parent.tabPane) parent.tabPane.addTabPage(page);
  }
}
