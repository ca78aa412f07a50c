prod=new Array(
);
