cat=new Array(
);
