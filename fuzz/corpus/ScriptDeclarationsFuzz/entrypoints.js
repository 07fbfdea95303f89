function jobArrived(s, job) {
  // function timerFired() {
  var r = /function abort\(/g; var x = a / b;
  /* function abort() */ var s = "function abort(";
}
function $prepare () {}
function abort(){}
