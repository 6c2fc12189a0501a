console.log("no entry page here");
