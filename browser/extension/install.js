// Shows the browser's own words for the failure, as plain text.
'use strict';
const reason = new URLSearchParams(location.search).get('erreur');
if (reason) document.getElementById('erreur').textContent = reason;
