// The page's side of the controller: show() receives the extension's state, the button asks
// for the browser's extension settings on the channel "controller".
"use strict";

let controleur = null;
let demandeEnAttente = false;

function ecrire(id, texte) {
  document.getElementById(id).textContent = texte;
}

// enabled: whether the extension is enabled; parametres: speak of "paramètres" rather than
// "préférences", as the browser names its settings.
function show(enabled, parametres) {
  const reglages = parametres ? "paramètres" : "préférences";
  const etat = document.getElementById("etat");
  etat.classList.toggle("active", enabled === true);
  etat.classList.toggle("inactive", enabled !== true);
  if (enabled === true) {
    ecrire("etat", "L’extension Veltrane est activée. Vous pouvez la désactiver dans les "
      + reglages + " des extensions de votre navigateur.");
  } else {
    ecrire("etat", "L’extension Veltrane est désactivée. Vous pouvez l’activer dans les "
      + reglages + " des extensions de votre navigateur.");
  }
  ecrire("ouvrir", "Ouvrir les " + reglages + " des extensions…");
}

function demanderReglages() {
  if (controleur) {
    controleur.postMessage("open-preferences");
  } else {
    // The channel is not up yet: the request leaves as soon as it is.
    demandeEnAttente = true;
  }
}

document.getElementById("ouvrir").addEventListener("click", demanderReglages);

if (typeof QWebChannel === "function" && typeof qt === "object") {
  new QWebChannel(qt.webChannelTransport, function (canal) {
    controleur = canal.objects.controller || null;
    if (controleur && demandeEnAttente) {
      demandeEnAttente = false;
      controleur.postMessage("open-preferences");
    }
  });
}
